#!/usr/bin/env bash
# A start-up sheet with a broken record leaves no dead panel: the switch's
# hook is in before the error is shown, the switch answers the box, the
# broken sheet is refused, the other sheets load and scanning starts, and
# the switch never reaches the user's window.
#   tests/e2e/bad_startup_sheet_e2e.sh SCANKEYS_EXE KEYLOG_EXE
# DefFile0 is a good sheet whose one label types 2; DefFile1 is cut short in
# its record (its fields after the group are missing); DefFile2 is good too.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE" >&2
  exit 2
fi
name=bad_startup_sheet_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
timer_ms=3000

panel_setup "$1" "$2"
write_file "$app/scankeys.ini" '[global]' 'Sheets=3' "Timer=$timer_ms" 'Wait=1000' 'SwitchKey=32' 'PressAtOnce=1' \
  '[Sheet]' 'DefFile0=two.ini' 'DefFile1=broken.ini' 'DefFile2=three.ini'
write_file "$app/two.ini" '[def]' 'ID=two' 'Caption=two' 'label_num=1' '[labels]' 'label0=two,1,0,0,120,40,9,1,0x32'
write_file "$app/broken.ini" '[def]' 'ID=broken' 'Caption=broken' 'label_num=1' '[labels]' 'label0=cut,1'
write_file "$app/three.ini" '[def]' 'ID=three' 'Caption=three' 'label_num=1' '[labels]' 'label0=three,1,0,0,120,40,9,1,0x33'
started=$SECONDS

start_keylog
wine "$app/scankeys.exe" >"$work/scankeys.out" 2>&1 &
pids+=($!)
# The box comes before the panel shows (keylog logs the panel's boxes only
# once it has found the panel): it takes the focus from keylog.
wait_until 30 has_line ' blur$' || fail "no box for the broken sheet"
sleep 1
# The first press answers the box; it reaches neither the box nor keylog.
tap
wait_until 5 has_event_after ' blur$' '^focus$' || fail "the press did not answer the box"
wait_until 30 has_line ' panel$' || fail "the panel did not appear"

# Scanning runs: two taps choose the first sheet's label, one fires it.
tap
sleep 0.3
tap
wait_until 5 has_line ' progress 100$' || fail "two taps did not choose the label: no scanning"
tap
wait_until 5 has_line ' up 0x32$' || fail "the label did not type into keylog"
sleep 0.5

keys=$(key_events)
[ "$keys" = $'down 0x32\nchar 0x0032\nup 0x32' ] || fail "expected one 2 in keylog and no Space; got:"$'\n'"$keys"
has_line ' dialog ' && fail "a box of the panel's showed"
[ "$(grep -c ' blur$' "$work/keys.log")" -eq 1 ] || fail "keylog lost the focus more than once"
say "passed in $((SECONDS - started)) s"
show_log
exit 0
