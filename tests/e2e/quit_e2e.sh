#!/usr/bin/env bash
# Quitting asks once more, and the panel's start at logon, end to end, with a
# key switch (Space on the X display) acted on at once and FireOnChoose=1:
#   1. StartAtLogon=1: the start writes the user's Run value "scankeys", the
#      quoted path of the program (wine reg query);
#   2. two taps fire 終了: the panel still runs; once 5 s have passed the
#      question has gone, and the next tap does not close it (it fires the
#      chosen 終了 again, which asks again);
#   3. the next tap closes the panel, which writes its settings, and Space
#      never reaches the focused window (keylog);
#   4. StartAtLogon=0: the next start removes the Run value.
#   tests/e2e/quit_e2e.sh SCANKEYS_EXE KEYLOG_EXE
# Needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE" >&2
  exit 2
fi
name=quit_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
# The prefix outlives this test: no Run value of ours stays in it.
trap 'wine reg delete "$run_key" /v scankeys /f >/dev/null 2>&1; cleanup' EXIT

panel_setup "$1" "$2"
settings() {
  write_file "$app/scankeys.ini" '[global]' 'Sheets=1' 'Timer=3000' 'Wait=5' 'SwitchKey=32' 'PressAtOnce=1' \
    'FireOnChoose=1' "StartAtLogon=$1" '[Sheet]' 'DefFile0=quit.ini'
}
settings 1
write_file "$app/quit.ini" '[def]' 'ID=quit' 'label_num=2' '[labels]' \
  'label0=終了,1,0,0,120,40,9,2,193' \
  'label1=a,2,0,44,120,40,9,1,0x41'
started=$SECONDS

running() { kill -0 "${pids[-1]}" 2>/dev/null; }
run_value() { wine reg query "$run_key" /v scankeys 2>/dev/null | tr -d '\r' | grep -i 'scankeys.*REG_SZ'; }
exe_windows=$(winepath -w "$app/scankeys.exe") || fail "winepath"

start_keylog
start_panel

# 1. The Run value: the program's own path, quoted.
run_value | grep -Fq "\"$exe_windows\"" || fail "no Run value for \"$exe_windows\": $(run_value)"

# 2. 終了 fired: the panel asks and goes on; the question lapses after 5 s.
fire_by_two_taps
sleep 1
running || fail "one firing of 終了 closed the panel"
grep -q '^Top=' "$app/scankeys.ini" && fail "the settings were written before the second press"
sleep 5
tap
sleep 1.5
running || fail "a tap 6 s after 終了 closed the panel"

# 3. That tap fired 終了 again: the next one closes the panel.
tap
wait_until 10 eval '! running' || fail "the tap after 終了 did not close the panel"
grep -q '^Top=' "$app/scankeys.ini" || fail "the close wrote no settings:"$'\n'"$(cat "$app/scankeys.ini")"
# The closing tap's release may come after the panel is gone: only a down or
# a character would be typing.
has_line ' down 0x20$| char 0x0020$' && fail "Space reached the focused window"
has_line ' down 0x41$' && fail "a press fired the key label"

# 4. StartAtLogon=0 removes the value at the next start.
settings 0
start_panel_again() {
  wine "$app/scankeys.exe" >"$work/scankeys2.out" 2>&1 &
  pids+=($!)
}
start_panel_again
wait_until 30 eval '[ -z "$(run_value)" ]' || fail "StartAtLogon=0 left the Run value: $(run_value)"
running || fail "the second start did not run"

say "passed in $((SECONDS - started)) s"
exit 0
