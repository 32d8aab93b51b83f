#!/usr/bin/env bash
# A mouse button as the switch, end to end: with SwitchMouse=3, middle
# clicks made on the X display (as a switch that presents itself as a mouse
# button) over the focused window (keylog.exe) drive the panel, which types
# the chosen label's key there; the window never sees a middle click. Before
# the panel starts, a middle click there does reach it: the clicks land
# where the test looks.
#   tests/e2e/switch_mouse_e2e.sh SCANKEYS_EXE KEYLOG_EXE
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE" >&2
  exit 2
fi
name=switch_mouse_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
timer_ms=2000

panel_setup "$1" "$2"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' "Timer=$timer_ms" 'Wait=30' 'SwitchMouse=3' 'LatchPress=1' \
  '[Sheet]' 'DefFile0=two.ini'
write_file "$app/two.ini" '[def]' 'ID=two' 'label_num=1' '[labels]' 'label0=two,1,0,0,120,40,9,1,0x32'
started=$SECONDS

# The middle button pressed and released, as a switch's tap.
click() {
  xdotool mousedown 2
  sleep 0.05
  xdotool mouseup 2
}

start_keylog
xdotool mousemove --sync --window "$keylog_window" 200 100 || fail "cannot point at keylog"
click
wait_until 10 has_line ' button up 3$' || fail "a middle click over keylog never reached it"
start_panel
echo "0 mark" >>"$work/keys.log"

choose_and_fire click 0.4 $((8 * timer_ms / 1000))
wait_until $((3 * timer_ms / 1000)) has_event_after ' mark$' '^up 0x32$' || fail "the label did not fire"

events=$(events_after ' mark$' | grep -E '^(down|up|sysdown|sysup|char|button) ')
expected=$'down 0x32\nchar 0x0032\nup 0x32'
[ "$events" = "$expected" ] || fail "expected the label's 2 and no middle click; got:"$'\n'"$events"
has_line ' blur$' && fail "keylog lost the focus"

say "passed in $((SECONDS - started)) s"
show_log
exit 0
