#!/usr/bin/env bash
# After the open-file dialog of the choose-a-sheet command (205), the window
# the user was typing into gets the foreground back: the switch chooses a
# sheet in the dialog (typed into it from the X display), and the next Keys
# label types into keylog.exe, not into the panel.
#   tests/e2e/switch_dialog_e2e.sh SCANKEYS_EXE KEYLOG_EXE
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE" >&2
  exit 2
fi
name=switch_dialog_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
timer_ms=2000

panel_setup "$1" "$2"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' "Timer=$timer_ms" 'Wait=30' 'SwitchKey=32' 'LatchPress=1' \
  '[Sheet]' 'DefFile0=choose.ini'
write_file "$app/choose.ini" '[def]' 'ID=choose' 'label_num=1' '[labels]' 'label0=choose,1,0,0,120,40,9,2,205'
write_file "$app/chosen.ini" '[def]' 'ID=chosen' 'label_num=1' '[labels]' 'label0=two,1,0,0,120,40,9,1,0x32'
chosen=$(winepath -w "$app/chosen.ini") || fail "winepath"
[[ "$chosen" == *" "* ]] && fail "the sheet's path has a blank, which the switch key would take: $chosen"
started=$SECONDS

start_keylog
start_panel
choose_and_fire tap 0.4 $((8 * timer_ms / 1000))
wait_until 10 has_line ' blur$' || fail "the dialog did not take the focus"
# The dialog of the panel's process: a window of its own, neither the panel
# nor keylog.
find_dialog() {
  local window
  window=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ "$window" != "$keylog_window" ] || return 1
  [ "$(xdotool getwindowname "$window" 2>/dev/null)" != "scankeys ver.1.0" ]
}
wait_until 10 find_dialog || fail "no dialog has the focus"
sleep 0.5
xdotool type --delay 20 "$chosen"
xdotool key Return
wait_until 10 has_event_after ' blur$' '^focus$' || fail "keylog did not get the foreground back"
# The chosen sheet is active with its label chosen: the next press fires it.
tap
wait_until $((3 * timer_ms / 1000)) has_line ' up 0x32$' || fail "the Keys label did not type into keylog"

# The Return that closed the dialog comes up wherever the foreground is by then.
keys=$(key_events | grep -v '^up 0x0D$')
[ "$keys" = $'down 0x32\nchar 0x0032\nup 0x32' ] || fail "expected one 2 in keylog; got:"$'\n'"$keys"
say "passed in $((SECONDS - started)) s"
show_log
exit 0
