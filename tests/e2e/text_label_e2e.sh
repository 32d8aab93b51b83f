#!/usr/bin/env bash
# Text and say labels end to end, with a key switch (Space on the X display)
# acted on at once and FireOnChoose=1, two taps a label:
#   1. a text label types "ありがとう、またね" into the focused window
#      (keylog), which receives exactly those characters;
#   2. the Shift lock goes on; a text label then still types lower-case "ok";
#   3. a Keys label after it types A with Shift: the lock is still on;
#   4. a say label, with Speech=0, has the voice made at start (Wine's sapi
#      trace) and speaks with it where this Wine has one; where not, the
#      caption says " (音声なし)".
# With RepeatFire=0 scanning returns to the groups after each firing, at the
# group after the one used, a whole tick after the tap.
#   tests/e2e/text_label_e2e.sh SCANKEYS_EXE KEYLOG_EXE
# Needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE" >&2
  exit 2
fi
name=text_label_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"

panel_setup "$1" "$2"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' 'Timer=3000' 'SwitchKey=32' 'PressAtOnce=1' \
  'FireOnChoose=1' 'RepeatFire=0' '[Sheet]' 'DefFile0=texts.ini'
# The sheet in Shift_JIS, as sheets are written.
printf '%s\r\n' '[def]' 'ID=texts' 'label_num=5' '[labels]' \
  'label0=thanks,1,0,0,120,40,9,2,212,"ありがとう、またね"' \
  'label1=shift,2,0,44,120,40,9,2,201' \
  'label2=ok,3,0,88,120,40,9,2,212,ok' \
  'label3=a,4,0,132,120,40,9,1,0x41' \
  'label4=yes,5,0,176,120,40,9,2,213,"はい、どうぞ"' | iconv -f UTF-8 -t CP932 >"$app/texts.ini" ||
  fail "cannot write the sheet"
started=$SECONDS

# The characters of a text as UTF-16 codes, as received_codes gives them.
codes_of() {
  printf '%s' "$1" | iconv -f UTF-8 -t UTF-16BE | od -An -v -tx1 |
    awk '{ for (i = 1; i <= NF; ++i) b[n++] = toupper($i) }
         END { for (i = 0; i < n; i += 2) printf "%s0x%s%s", (i ? " " : ""), b[i], b[i + 1] }'
}

start_keylog
WINEDEBUG=+sapi start_panel

fire_by_two_taps
text='ありがとう、またね'
want=$(codes_of "$text")
wait_until 5 eval '[ "$(received_codes)" = "$want" ]' || fail "expected $text ($want), keylog received $(received_codes)"

fire_by_two_taps  # the Shift lock
fire_by_two_taps
want=$(codes_of "${text}ok")
wait_until 5 eval '[ "$(received_codes)" = "$want" ]' || fail "with the Shift lock, expected $want; got $(received_codes)"

fire_by_two_taps
want=$(codes_of "${text}okA")
wait_until 5 eval '[ "$(received_codes)" = "$want" ]' || fail "the lock was not on after the text: got $(received_codes)"
has_event_after ' char 0x006B$' '^down 0x10$' || fail "A was not typed with Shift"

# The voice was asked for at start although Speech=0; where this Wine makes
# one, the say label speaks, and where not, the caption says so.
grep -q ':sapi:' "$work/scankeys.out" || fail "with Speech=0 and a say label, no voice was asked for"
fire_by_two_taps
if has_line ' caption scankeys ver\.1\.0 \(音声なし\)$'; then
  voice="none here; the caption says (音声なし)"
else
  wait_until 5 eval 'grep -qi "speak" "$work/scankeys.out"' ||
    fail "the say label called no Speak; the panel's output:"$'\n'"$(grep -i sapi "$work/scankeys.out" | tail -n 20)"
  voice=$(grep -m 1 -i 'speak' "$work/scankeys.out")
fi
has_line ' (down|up) 0x20$' && fail "Space reached the focused window"
has_line ' blur$' && fail "keylog lost the focus"

say "passed in $((SECONDS - started)) s; the voice: $voice"
exit 0
