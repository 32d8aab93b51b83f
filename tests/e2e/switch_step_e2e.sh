#!/usr/bin/env bash
# Step scanning with two key switches, end to end: with ScanMethod=1, Space
# (SwitchKey) moves the highlight and Return (Switch2Key) enters, chooses and
# fires, both pressed on the X display; presses act at once (PressAtOnce), so
# no tick comes between them. Groups 1 ("1") and 2 ("A", "B"): Space steps
# to group 2, Return enters it (A), Space steps to B, Return chooses B and
# Return fires it. Only B reaches the focused window (keylog.exe), neither
# switch key.
#   tests/e2e/switch_step_e2e.sh SCANKEYS_EXE KEYLOG_EXE
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE" >&2
  exit 2
fi
name=switch_step_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"

panel_setup "$1" "$2"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' 'Timer=3000' 'Wait=30' 'ScanMethod=1' 'SwitchKey=32' \
  'Switch2Key=13' 'PressAtOnce=1' '[Sheet]' 'DefFile0=ab.ini'
write_file "$app/ab.ini" '[def]' 'ID=ab' 'label_num=3' '[labels]' 'label0=1,1,0,0,60,40,9,1,0x31' \
  'label1=A,2,0,40,60,40,9,1,0x41' 'label2=B,2,60,40,60,40,9,1,0x42'
started=$SECONDS

start_keylog
start_panel
step_to_b_and_fire
sleep 0.3

keys=$(key_events)
expected=$'down 0x42\nchar 0x0062\nup 0x42'
[ "$keys" = "$expected" ] || fail "expected b alone; got:"$'\n'"$keys"
has_line ' blur$' && fail "keylog lost the focus"

say "passed in $((SECONDS - started)) s"
show_log
exit 0
