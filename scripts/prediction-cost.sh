#!/usr/bin/env bash
# What the prediction labels save: the cost of an English text and of a kana
# text on the samples with their prediction rows, against the same samples
# without them, all with FireOnChoose=1, RepeatFire=0 and ResumeAt=1. Each
# with the dictionary alone and learning as the text goes (cost --learn).
#   scripts/prediction-cost.sh [CHARACTERS [SETTING=VALUE...]]
# Settings after the count go into [global] too (FirstWait=1, say).
# The texts are ones the tests do not use: the Mozilla Public License 2.0
# and the Japanese manual page of intro(1), read as kana by MeCab.
set -euo pipefail
cd "$(dirname "$0")/.."
want=${1:-3000}
shift $(($# > 0 ? 1 : 0))
extra=""
for setting in "$@"; do
  [[ $setting =~ ^[A-Za-z0-9]+=[^[:space:]]*$ ]] || { echo "prediction-cost: not a setting: $setting" >&2; exit 2; }
  extra+="\\n$setting\\2"
done
scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native --target scankeys-sheet dictionaries >/dev/null
tool=$PWD/build/native/tools/scankeys-sheet/scankeys-sheet

work=build/prediction-cost
rm -rf "$work"
mkdir -p "$work"
tr 'A-Z' 'a-z' </usr/share/common-licenses/MPL-2.0 | tr -s ' \t\r\n' ' ' >"$work/all.txt"
head -c "$want" "$work/all.txt" >"$work/english.txt"
page=/usr/share/man/ja/man1/intro.1.gz
kana=$(scripts/kana-text.sh "$page" "$want" "$work/kana.txt")
[ "$kana" -ge 2000 ] || { echo "prediction-cost: only $kana kana in $page" >&2; exit 1; }

# The samples with the fast settings and the dictionaries beside them, as the
# release has them; and the same without the prediction labels.
cp -r samples "$work/with"
sed -i -E "s/^(Wait=[^\r]*)(\r?)\$/\1\2\nFireOnChoose=1\2\nRepeatFire=0\2\nResumeAt=1\2$extra/" "$work/with/scankeys.ini"
cp build/native/dictionaries/dictionary-en.txt build/native/dictionaries/dictionary-ja.txt "$work/with/"
cp -r "$work/with" "$work/without"
for sheet in "$work"/without/*.ini; do
  n=$(grep -c '^label[0-9]*=[^\r]*,216,' "$sheet" || true)
  [ "$n" -gt 0 ] || continue
  total=$(sed -n 's/^label_num=\([0-9]*\).*/\1/p' "$sheet")
  sed -i -E -e '/^label[0-9]+=[^\r]*,216,/d' -e '/^Prediction=/d' -e "s/^label_num=[0-9]+/label_num=$((total - n))/" "$sheet"
done

figures() {  # setup text [--learn]: ticks and keystroke_savings, or "- -" when cost found none
  "$tool" cost --app-dir "$work/$1/" --text "$work/$2.txt" --json ${3:-} 2>"$work/$1-$2${3:-}.err" |
    python3 -c 'import json, sys
text = sys.stdin.read()
r = json.loads(text) if text else None
print(*((r["ticks"], r.get("keystroke_savings", 0)) if r else ("-", "-")))'
}
ratio() { [ "$1" = - ] && echo - || awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
status=0
for text in english kana; do
  read -r base _ < <(figures without "$text")
  read -r alone savedAlone < <(figures with "$text")
  read -r learned savedLearned < <(figures with "$text" --learn)
  echo "prediction-cost: $text ($work/$text.txt): $base ticks without predictions;" \
    "$alone with the dictionary alone ($(ratio "$alone" "$base") times, keystroke_savings $savedAlone);" \
    "$learned learning as it goes ($(ratio "$learned" "$base") times, keystroke_savings $savedLearned)"
done
