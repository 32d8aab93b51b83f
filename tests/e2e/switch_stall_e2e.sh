#!/usr/bin/env bash
# The key switch while the panel's user-interface thread is held still for
# 3 s, end to end: a label starts hold_panel.exe, which holds that thread
# (as a call that blocks without handling messages would). During the hold
# the switch key is tapped and an ordinary key typed on the X display:
# - the switch key never reaches the focused window (keylog.exe);
# - the ordinary key reaches it at once, not when the hold ends;
# - the tap is not lost: with LatchPress the tick after the hold takes it,
#   and it fires the next label;
# - afterwards the switch still works.
#   tests/e2e/switch_stall_e2e.sh SCANKEYS_EXE KEYLOG_EXE HOLD_PANEL_EXE
#
# The label is a launch-and-load (196): the sheet it loads becomes active
# with its label chosen, so the press taken after the hold types "2" into
# keylog instead of starting the program again.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE HOLD_PANEL_EXE" >&2
  exit 2
fi
name=switch_stall_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
hold_ms=3000
timer_ms=2000

panel_setup "$1" "$2"
hold_exe=$(winepath -w "$3") || fail "winepath"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' "Timer=$timer_ms" 'Wait=30' 'SwitchKey=32' 'LatchPress=1' \
  '[Sheet]' 'DefFile0=hold.ini'
write_file "$app/hold.ini" '[def]' 'ID=hold' 'label_num=1' '[labels]' \
  "label0=hold,1,0,0,120,40,9,2,196,\"$hold_exe $log_windows $hold_ms\",after.ini"
write_file "$app/after.ini" '[def]' 'ID=after' 'label_num=1' '[labels]' 'label0=two,1,0,0,120,40,9,1,0x32'
started=$SECONDS

start_keylog
start_panel
choose_and_fire tap 0.4 $((8 * timer_ms / 1000))
wait_until 10 has_line ' hold (start|failed)$' || fail "the label did not start hold_panel.exe"
has_line ' hold failed$' && fail "hold_panel.exe could not hold the panel"

sleep 0.5
tap
sleep 0.5
xdotool key a
wait_until 10 has_line ' hold end$' || fail "the hold did not end"
hold_start=$(time_of ' hold start$')
hold_end=$(time_of ' hold end$')
a_time=$(time_of ' down 0x41$')
[ -n "$a_time" ] || fail "the ordinary key never arrived"
if [ "$a_time" -ge "$hold_end" ]; then
  fail "the ordinary key arrived when the hold ended ($((a_time - hold_start)) ms after it began), not at once"
fi

# The tick after the hold takes the tap made during it.
wait_until $((3 * timer_ms / 1000)) has_event_after ' hold end$' '^down 0x32$' ||
  fail "the tap made during the hold was lost"
# And the switch still works.
tap
wait_until $((3 * timer_ms / 1000)) has_line ' up 0x32$' || fail "the first 2 was not released"
wait_until $((3 * timer_ms / 1000)) has_event_after ' up 0x32$' '^down 0x32$' ||
  fail "the switch did not work after the hold"
wait_until $((3 * timer_ms / 1000)) has_event_after ' up 0x32$' '^up 0x32$' || fail "the second 2 was not released"

keys=$(key_events)
expected=$'down 0x41\nchar 0x0061\nup 0x41\ndown 0x32\nchar 0x0032\nup 0x32\ndown 0x32\nchar 0x0032\nup 0x32'
[ "$keys" = "$expected" ] || fail "expected a, then 2 twice; got:"$'\n'"$keys"
has_line ' blur$' && fail "keylog lost the focus"

say "passed in $((SECONDS - started)) s; the ordinary key arrived $((a_time - hold_start)) ms into the hold"
show_log
exit 0
