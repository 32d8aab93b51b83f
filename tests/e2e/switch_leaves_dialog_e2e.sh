#!/usr/bin/env bash
# The switch never gets stuck in the panel's open-file dialog (205): presses
# fired while it is open open no second one, holding the switch for
# CancelHold (2 s by default) cancels it, and the panel's Esc label, typed
# into it, closes it. Each time the window the user was typing into
# (keylog.exe) gets the focus back.
#   tests/e2e/switch_leaves_dialog_e2e.sh SCANKEYS_EXE KEYLOG_EXE
# Group 1 holds the choose-a-sheet label, group 2 an Esc label; presses are
# acted on at once (PressAtOnce).
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE" >&2
  exit 2
fi
name=switch_leaves_dialog_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
timer_ms=2000

panel_setup "$1" "$2"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' "Timer=$timer_ms" 'Wait=3' 'SwitchKey=32' 'PressAtOnce=1' \
  '[Sheet]' 'DefFile0=choose.ini'
write_file "$app/choose.ini" '[def]' 'ID=choose' 'label_num=2' '[labels]' 'label0=choose,1,0,0,120,40,9,2,205' \
  'label1=esc,2,0,50,120,40,9,1,0x1B'
started=$SECONDS

dialogs() { grep -c ' dialog ' "$work/keys.log"; }
gone() { grep -c ' gone ' "$work/keys.log"; }
# The log's time stamp of the n-th dialog.
dialog_time() { grep ' dialog ' "$work/keys.log" | sed -n "${1}p" | cut -d ' ' -f 1; }
focus_back_after() { has_event_after "^$1 dialog " '^focus$'; }

start_keylog
start_panel
choose_by_two_taps

# The choice fires: the dialog opens. Further presses fire the label again.
tap
wait_until 10 has_line ' dialog ' || fail "no dialog opened"
for _ in 1 2 3 4 5; do
  sleep 0.4
  tap
done
sleep 1.5
[ "$(dialogs)" -eq 1 ] || fail "$(dialogs) dialogs opened, expected one"
[ "$(gone)" -eq 0 ] || fail "the dialog closed"

# A hold of the switch cancels it.
xdotool keydown space
sleep 2.5
xdotool keyup space
wait_until 3 has_line ' gone ' || fail "the dialog is still open after a hold of 2.5 s"
wait_until 3 focus_back_after "$(dialog_time 1)" || fail "keylog did not get the focus back after the hold"

# Again, and this time the dwell runs out, the highlight comes to the Esc
# label's group, and the switch fires Esc into the dialog.
tap
more_dialogs() { [ "$(dialogs)" -ge 2 ]; }
wait_until 10 more_dialogs || fail "the label did not open the dialog again"
second=$(dialog_time 2)
wait_until $((6 * timer_ms / 1000)) has_event_after "^$second dialog " '^progress 0$' || fail "the dwell did not end"
tap
sleep 0.3
tap
wait_until 5 has_event_after "^$second dialog " '^progress 100$' || fail "the Esc label was not chosen"
tap
gone_twice() { [ "$(gone)" -ge 2 ]; }
wait_until 5 gone_twice || fail "the Esc label did not close the dialog"
wait_until 3 focus_back_after "$second" || fail "keylog did not get the focus back after Esc"
[ "$(dialogs)" -eq 2 ] || fail "$(dialogs) dialogs opened, expected two"

# Esc went to the dialog; its up may come to keylog once the dialog has gone.
keys=$(key_events | grep -v '^up 0x1B$')
[ -z "$keys" ] || fail "keys reached keylog:"$'\n'"$keys"
say "passed in $((SECONDS - started)) s"
show_log
exit 0
