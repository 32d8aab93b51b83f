#!/usr/bin/env python3
"""Makes the panel's word dictionaries from packaged word lists.

  make_dictionary.py en SUBTLEX_INDEX_JSON OUT     # words with their counts
  make_dictionary.py ja IPADIC_CSV_FOLDER OUT      # readings with weights

The output is UTF-8 text: a header line "scankeys-dictionary 1 <language>",
then one "word<TAB>weight" line per word, sorted by the UTF-8 bytes of the
word with its ASCII letters in lower case, then of the word itself,
weights from 1 to 1,000,000,000 (higher is more likely).
"""
import glob
import json
import math
import os
import re
import sys

MAX_WEIGHT = 1_000_000_000


def english(source):
    with open(source, encoding="utf-8") as f:
        entries = json.load(f)
    counts = {}
    for entry in entries:
        word, count = entry["word"], int(entry["count"])
        # Only what the panel can finish: two letters or more, letters and
        # apostrophes, a letter first.
        if not re.fullmatch(r"[A-Za-z][A-Za-z']+", word) or count < 1:
            continue
        counts[word] = counts.get(word, 0) + count
    return counts


def katakana_to_hiragana(text):
    out = []
    for c in text:
        code = ord(c)
        if 0x30A1 <= code <= 0x30F6:
            out.append(chr(code - 0x60))
        elif c == "ー" or 0x3041 <= code <= 0x3096:
            out.append(c)
        else:
            return None
    return "".join(out)


def japanese(folder):
    # A MeCab word cost is close to a scaled negative log-likelihood; a
    # reading's weight adds up the likelihoods of the words written with it.
    scale = 2000.0
    likelihoods = {}
    files = sorted(glob.glob(os.path.join(folder, "*.csv")))
    if not files:
        sys.exit(f"make_dictionary: no CSV files in {folder}")
    for path in files:
        if os.path.basename(path) == "Symbol.csv":
            continue
        with open(path, encoding="euc-jp", errors="strict") as f:
            for line in f:
                fields = line.rstrip("\n").split(",")
                if len(fields) < 12:
                    continue
                reading = katakana_to_hiragana(fields[11])
                if reading is None or len(reading) < 2:
                    continue
                cost = int(fields[3])
                likelihoods[reading] = likelihoods.get(reading, 0.0) + math.exp(-cost / scale)
    top = max(likelihoods.values())
    return {r: max(1, int(MAX_WEIGHT * v / top)) for r, v in likelihoods.items()}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("en", "ja"):
        sys.exit(__doc__)
    language, source, out = sys.argv[1:]
    weights = english(source) if language == "en" else japanese(source)
    if language == "en":
        top = max(weights.values())
        weights = {w: max(1, int(MAX_WEIGHT * c / top)) for w, c in weights.items()}
    # The order the program searches in, so that it need not sort.
    words = sorted(weights, key=lambda w: (w.lower().encode("utf-8") if w.isascii() else w.encode("utf-8"),
                                          w.encode("utf-8")))
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(f"scankeys-dictionary 1 {language}\n")
        for w in words:
            f.write(f"{w}\t{weights[w]}\n")
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
