#!/usr/bin/env bash
# The switch never reaches another window, also when the focus moves while
# it is held: the panel's one label starts a program (a second keylog.exe)
# that takes the focus while the switch is still down, as after a slow
# release. The switch's up and every later press stay the panel's: the next
# press starts the program again, and no Space ever reaches either window.
# The started programs end with the panel.
#   tests/e2e/switch_held_focus_e2e.sh SCANKEYS_EXE KEYLOG_EXE
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE" >&2
  exit 2
fi
name=switch_held_focus_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
timer_ms=3000

panel_setup "$1" "$2"
started_log="$work/started.log"
keylog_windows=$(winepath -w "$keylog_exe") || fail "winepath"
started_windows=$(winepath -w "$started_log") || fail "winepath"
: >"$started_log" || fail "cannot write $started_log"
[[ "$keylog_windows$started_windows" == *'"'* ]] && fail "a path holds a quote"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' "Timer=$timer_ms" 'Wait=1000' 'SwitchKey=32' 'PressAtOnce=1' \
  '[Sheet]' 'DefFile0=start.ini'
write_file "$app/start.ini" '[def]' 'ID=start' 'label_num=1' '[labels]' \
  "label0=start,1,0,0,120,40,9,2,197,\"$keylog_windows $started_windows --with-panel\""
started=$SECONDS

started_lines() { grep -cE -- "$1" "$started_log" 2>/dev/null; }
start_keylog
start_panel
choose_by_two_taps

# The press fires; the started program takes the focus; the switch is
# still down for a while, then comes up.
xdotool keydown space
started_ready() { [ "$(started_lines ' ready$')" -ge 1 ]; }
wait_until 20 started_ready || { xdotool keyup space; fail "the program did not start"; }
started_focus() { [ "$(started_lines ' focus$')" -ge 1 ]; }
wait_until 10 started_focus || { xdotool keyup space; fail "the started program did not get the focus"; }
sleep 1.5
xdotool keyup space
sleep 1

# The next press is the panel's: it fires the label again.
tap
twice_ready() { [ "$(started_lines ' ready$')" -ge 2 ]; }
wait_until 20 twice_ready || fail "the next press did not fire the label; the started program's log:"$'\n'"$(cat "$started_log")"
sleep 1
spaces=$(grep -hE ' (down|up|sysdown|sysup) 0x20$| char 0x0020$' "$work/keys.log" "$started_log")
[ -z "$spaces" ] || fail "Space reached a window:"$'\n'"$spaces"$'\n'"the started program's log:"$'\n'"$(cat "$started_log")"
say "passed in $((SECONDS - started)) s"
exit 0
