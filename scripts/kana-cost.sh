#!/usr/bin/env bash
# What the kana table saves a Japanese user: `scankeys-sheet cost` of one
# real Japanese text in kana on the sample kana table (kana.ini) and on the
# sample 109-key sheet (109.ini), each the only sheet, with the samples'
# settings (Wait 5, Timer 1000). Fails unless the kana table costs at most
# half the ticks a kana.
#   scripts/kana-cost.sh [KANA]        at least KANA kana (default 3000)
#
# The text is made here, never kept: the Japanese translation of the Linux
# man-pages' man-pages(7) from Debian's manpages-ja (the page's own licence,
# "VERBATIM", is in its roff comments), its Japanese lines read into kana by
# MeCab with the IPA dictionary (Debian's mecab and mecab-ipadic-utf8), the
# rest left out. No test uses it.
set -euo pipefail
cd "$(dirname "$0")/.."
want=${1:-3000}
scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native --target scankeys-sheet >/dev/null
tool=$PWD/build/native/tools/scankeys-sheet/scankeys-sheet

work=build/kana-cost
rm -rf "$work"
mkdir -p "$work"
page=/usr/share/man/ja/man7/man-pages.7.gz
kana=$(scripts/kana-text.sh "$page" "$want" "$work/text.txt")
[ "$kana" -ge "$want" ] || { echo "kana-cost: only $kana kana in $page" >&2; exit 1; }

# The samples' settings with one start-up sheet.
for sheet in kana 109; do
  mkdir "$work/$sheet"
  cp "samples/$sheet.ini" "$work/$sheet/"
  sed -E -e 's/^Sheets=[^\r]*/Sheets=1/' -e '/^DefFile[1-9]/d' -e "s/^DefFile0=[^\r]*/DefFile0=$sheet.ini/" \
    samples/scankeys.ini >"$work/$sheet/scankeys.ini"
done

echo "kana-cost: $kana kana in $(wc -l <"$work/text.txt") lines, from $page"
declare -A per
for sheet in kana 109; do
  echo "kana-cost: $tool cost --app-dir $work/$sheet --text $work/text.txt"
  (cd "$work/$sheet" && "$tool" cost --app-dir . --text ../text.txt) | tee "$work/$sheet.txt" | sed -n '1,8p'
  per[$sheet]=$(sed -n 's/^ticks per character: //p' "$work/$sheet.txt")
done
awk -v k="${per[kana]}" -v n="${per[109]}" 'BEGIN {
  printf "kana-cost: the kana table %.2f ticks a character, the 109-key sheet %.2f: %.2f times\n", k, n, k / n
  exit (k <= n / 2 ? 0 : 1)
}'
