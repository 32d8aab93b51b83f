#!/usr/bin/env bash
# A sheet saved while the panel runs, as the sheet editor saves one (a new
# file takes the old one's place), shows without a restart: at the page
# change that brings the user to it, and at the next start of group scanning
# once a choice has ended. Key switch Space acted on at once, FireOnChoose=1,
# RepeatFire=0, ResumeAt=1: two taps fire a sheet's only label.
#   1. go.ini's label changes page to b.ini, which was saved meanwhile with
#      B in place of A: two taps there type b into the focused window;
#   2. b.ini saved again with C: the choice being made still types b, and
#      the one after it c.
#   tests/e2e/sheet_reload_e2e.sh SCANKEYS_EXE KEYLOG_EXE
# Needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE" >&2
  exit 2
fi
name=sheet_reload_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"

panel_setup "$1" "$2"
write_file "$app/scankeys.ini" '[global]' 'Sheets=2' 'Timer=3000' 'SwitchKey=32' 'PressAtOnce=1' \
  'FireOnChoose=1' 'RepeatFire=0' 'ResumeAt=1' '[Sheet]' 'DefFile0=go.ini' 'DefFile1=b.ini'
write_file "$app/go.ini" '[def]' 'ID=go' 'label_num=1' '[labels]' 'label0=next,1,0,0,120,40,9,2,194'
sheet_b() {  # caption and key code of b.ini's only label, saved as a new file in its place
  write_file "$app/b.new" '[def]' 'ID=b' 'label_num=1' '[labels]' "label0=$1,1,0,0,120,40,9,1,$2"
  mv -f "$app/b.new" "$app/b.ini"
}
sheet_b A 0x41
started=$SECONDS


start_keylog
start_panel
sheet_b B 0x42
fire_by_two_taps  # to b.ini
fire_by_two_taps
wait_until 5 eval '[ "$(received_codes)" = "0x0062" ]' || fail "after the page change expected b (0x0062), keylog received: $(received_codes)"
say "the page change showed the saved sheet"

sheet_b C 0x43
fire_by_two_taps
fire_by_two_taps
wait_until 5 eval '[ "$(received_codes)" = "0x0062 0x0062 0x0063" ]' ||
  fail "expected b then c (0x0062 0x0062 0x0063), keylog received: $(received_codes)"
has_line ' blur$' && fail "keylog lost the focus"
say "passed in $((SECONDS - started)) s"
exit 0
