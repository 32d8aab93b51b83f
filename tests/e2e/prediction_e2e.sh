#!/usr/bin/env bash
# A prediction label end to end, with the dictionary the build made, a key
# switch (Space on the X display) acted on at once and FireOnChoose=1, two
# taps a label:
#   1. Keys labels type t and h into the focused window (keylog);
#   2. the prediction label's first slot then holds a word beginning with
#      "th" (a screenshot of the panel is kept when SCANKEYS_E2E_SHOTS names
#      a folder); firing it types the rest of that word and a space;
#   3. a quit label closes the panel, and user-words.txt beside the settings
#      holds the word.
# With RepeatFire=0 scanning returns to the groups after each firing, at the
# group after the one used.
#   tests/e2e/prediction_e2e.sh SCANKEYS_EXE KEYLOG_EXE DICTIONARY
# Needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE DICTIONARY" >&2
  exit 2
fi
name=prediction_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"

panel_setup "$1" "$2"
cp "$3" "$app/dictionary-en.txt" || fail "cannot copy the dictionary"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' 'Timer=3000' 'SwitchKey=32' 'PressAtOnce=1' \
  'FireOnChoose=1' 'RepeatFire=0' 'QuitConfirm=0' '[Sheet]' 'DefFile0=words.ini'
write_file "$app/words.ini" '[def]' 'ID=words' 'Prediction=en' 'label_num=4' '[labels]' \
  'label0=t,1,0,0,120,40,9,1,0x54' \
  'label1=h,2,0,44,120,40,9,1,0x48' \
  'label2=word,3,0,88,240,40,9,2,216,1' \
  'label3=quit,4,0,132,120,40,9,2,193'
started=$SECONDS

# The characters keylog received, as text.
received() {
  grep -E ' char 0x[0-9A-F]{4}$' "$work/keys.log" | awk '{ print substr($3, 3) }' |
    while read -r code; do printf "\\u$code"; done
}

start_keylog
start_panel

fire_by_two_taps
fire_by_two_taps
wait_until 5 eval '[ "$(received)" = th ]' || fail "expected th, keylog received '$(received)'"
if [ -n "${SCANKEYS_E2E_SHOTS:-}" ]; then
  panel_window=$(xdotool search --limit 1 --name '^scankeys') &&
    import -window "$panel_window" "$SCANKEYS_E2E_SHOTS/prediction-th.png" 2>/dev/null
fi

fire_by_two_taps
wait_until 5 eval '[[ "$(received)" =~ ^th[a-z\x27]+\ $ ]]' || fail "the prediction typed no word's rest: '$(received)'"
word=$(received)
word=${word% }
say "the first slot's word: $word"

# Before the quit: the switch's last release may reach the window once the panel has gone.
has_line ' (down|up) 0x20$' && fail "Space reached the focused window"
fire_by_two_taps  # quit
wait_until 10 eval '[ -f "$app/user-words.txt" ]' || fail "no user-words.txt after the close"
grep -q "^w	1	[0-9]*	$word\$" "$app/user-words.txt" ||
  fail "user-words.txt does not hold $word:"$'\n'"$(cat "$app/user-words.txt")"
say "passed in $((SECONDS - started)) s"
exit 0
