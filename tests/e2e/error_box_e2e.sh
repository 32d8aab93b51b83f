#!/usr/bin/env bash
# A switch user answers the panel's error display with the switch: the next
# press closes the box with its default button and fires nothing, a second
# box never stacks on the first, and the window the user was typing into
# (keylog.exe) gets the focus back.
#   tests/e2e/error_box_e2e.sh SCANKEYS_EXE KEYLOG_EXE
# The one label starts a program that does not exist (197), which shows
# "ソフトウエアを起動することができませんでした". Presses are acted on at once (PressAtOnce).
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE" >&2
  exit 2
fi
name=error_box_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
timer_ms=3000

panel_setup "$1" "$2"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' "Timer=$timer_ms" 'Wait=1000' 'SwitchKey=32' 'PressAtOnce=1' \
  '[Sheet]' 'DefFile0=fail.ini'
write_file "$app/fail.ini" '[def]' 'ID=fail' 'label_num=1' '[labels]' \
  'label0=fail,1,0,0,120,40,9,2,197,no_such_program_here.exe'
started=$SECONDS

boxes() { grep -c ' dialog ' "$work/keys.log"; }
focused_after_box() { [ "$(events_after " dialog " | grep -c '^focus$')" -ge "$1" ]; }

start_keylog
start_panel
choose_by_two_taps

for round in 1 2; do
  tap
  more_boxes() { [ "$(boxes)" -ge "$round" ]; }
  wait_until 10 more_boxes || fail "round $round: the failed start showed no box"
  sleep 0.5
  # The box has the focus now; the next press answers it and fires nothing.
  tap
  wait_until 5 focused_after_box "$round" || fail "round $round: the focus did not come back to keylog"
  sleep 1.5
  [ "$(boxes)" -eq "$round" ] || fail "round $round: $(boxes) boxes shown, expected $round"
  x_focus_on_keylog() { [ "$(xdotool getwindowfocus)" = "$keylog_window" ]; }
  if ! wait_until 3 x_focus_on_keylog; then
    focus=$(xdotool getwindowfocus)
    fail "round $round: the X focus is on $focus ($(xdotool getwindowname "$focus" 2>&1)), not on keylog"
  fi
done

keys=$(key_events)
[ -z "$keys" ] || fail "keys reached keylog:"$'\n'"$keys"
say "passed in $((SECONDS - started)) s"
show_log
exit 0
