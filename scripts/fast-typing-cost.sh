#!/usr/bin/env bash
# What the settings for typing faster save: `scankeys-sheet cost` of an
# English text on the samples as they ship, then with FireOnChoose=1,
# RepeatFire=0, ResumeAt=1, then with those settings and a 109 sheet that
# `optimize` arranged for them (on another part of the same text). Fails
# unless the settings cost at most 0.65 times the ticks and the arranged
# sheet at most 0.5 times.
#   scripts/fast-typing-cost.sh [CHARACTERS]   (default 3000)
#
# The text is the Apache License 2.0 as Debian's base-files installs it
# (/usr/share/common-licenses), lower case, blanks made single; no test uses
# it. Its first CHARACTERS are measured, the next 6000 train the arrangement.
set -euo pipefail
cd "$(dirname "$0")/.."
want=${1:-3000}
scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native --target scankeys-sheet >/dev/null
tool=$PWD/build/native/tools/scankeys-sheet/scankeys-sheet
licence=/usr/share/common-licenses/Apache-2.0

work=build/fast-typing-cost
rm -rf "$work"
mkdir -p "$work"
tr 'A-Z' 'a-z' <"$licence" | tr -s ' \t\r\n' ' ' >"$work/all.txt"
head -c "$want" "$work/all.txt" >"$work/text.txt"
tail -c +"$((want + 1))" "$work/all.txt" | head -c 6000 >"$work/train.txt"

cp -r samples "$work/shipped"
cp -r samples "$work/fast"
sed -i -E 's/^(Wait=[^\r]*)(\r?)$/\1\2\nFireOnChoose=1\2\nRepeatFire=0\2\nResumeAt=1\2/' "$work/fast/scankeys.ini"
"$tool" optimize --app-dir "$work/fast/" --sheet "$work/fast/109.ini" --text "$work/train.txt" \
  --out "$work/109-arranged.ini" >/dev/null
cp -r "$work/fast" "$work/arranged"
cp "$work/109-arranged.ini" "$work/arranged/109.ini"

declare -A ticks
for setup in shipped fast arranged; do
  echo "fast-typing-cost: $tool cost --app-dir $work/$setup/ --text $work/text.txt"
  "$tool" cost --app-dir "$work/$setup/" --text "$work/text.txt" | tee "$work/$setup.txt" | sed -n '1,4p'
  ticks[$setup]=$(sed -n 's/^ticks: //p' "$work/$setup.txt" | head -n 1)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
fast=$(ratio "${ticks[fast]}" "${ticks[shipped]}")
arranged=$(ratio "${ticks[arranged]}" "${ticks[shipped]}")
echo "fast-typing-cost: the settings cost $fast times the ticks, with the arranged sheet $arranged times"
awk -v f="$fast" -v a="$arranged" 'BEGIN { exit !(f <= 0.65 && a <= 0.5) }'
