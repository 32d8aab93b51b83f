#!/usr/bin/env bash
# Choosing that fires, the pace and the call bell, end to end, with a key
# switch (Space on the X display) acted on at once and FireOnChoose=1:
#   1. two taps type the first label's key into the focused window (keylog),
#      one tap fewer than enter, choose and fire;
#   2. two taps on "faster" make the tick TimerStep (1 s) shorter;
#   3. two taps on the call bell start it: the sound played asynchronously
#      again and again while the dwell's ticks go on; the next tap stops it
#      and does nothing else;
#   4. two taps on "quit" close the panel, which writes the new Timer back.
# Between the steps the dwell (Wait=2) runs out and scanning resumes at the
# next group, a whole tick after the last tap acted.
#   tests/e2e/pace_and_bell_e2e.sh SCANKEYS_EXE KEYLOG_EXE
# Needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh.
# Wine's winmm trace is the witness of the sound: each PlaySound call, with
# its flags (SND_ASYNC is 0x1); keylog's progress lines show the ticks.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE" >&2
  exit 2
fi
name=pace_and_bell_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
timer_ms=3000
bell_ms=400

panel_setup "$1" "$2"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' "Timer=$timer_ms" 'Wait=2' 'SwitchKey=32' 'PressAtOnce=1' \
  'FireOnChoose=1' 'TimerStep=1000' "BellInterval=$bell_ms" 'QuitConfirm=0' '[Sheet]' 'DefFile0=steps.ini'
write_file "$app/steps.ini" '[def]' 'ID=steps' 'label_num=4' '[labels]' \
  'label0=a,1,0,0,120,40,9,1,0x41' \
  'label1=faster,2,0,44,120,40,9,2,208' \
  'label2=bell,3,0,88,120,40,9,2,211' \
  'label3=quit,4,0,132,120,40,9,2,193'
started=$SECONDS

# The number of log lines matching $1.
count() { grep -Ec -- "$1" "$work/keys.log"; }
plays() { grep -c 'MULTIMEDIA_PlaySound' "$work/scankeys.out"; }
# Two taps a moment apart: enter the highlighted group, choose its label.
two_taps() {
  tap
  sleep 0.3
  tap
}
# The dwell after a firing runs out: the bar goes back to 0.
wait_for_time_out() {
  local before=$1
  more_zeros() { [ "$(count ' progress 0$')" -gt "$before" ]; }
  wait_until $((4 * timer_ms / 1000)) more_zeros || fail "the dwell did not run out ($2)"
}

start_keylog
WINEDEBUG=+winmm start_panel

# 1. Two taps type A: the first only enters the group.
tap
sleep 0.5
has_line ' down 0x' && fail "one tap typed a key"
tap
wait_until 5 has_line ' up 0x41$' || fail "two taps typed nothing"
zeros=$(count ' progress 0$')
sleep 0.5
[ "$(key_events)" = $'down 0x41\nchar 0x0061\nup 0x41' ] ||
  fail "expected exactly one A after two taps; got:"$'\n'"$(key_events)"
wait_for_time_out "$zeros" "after A"

# 2. Faster: the dwell's ticks come a second sooner.
zeros=$(count ' progress 0$')
two_taps
wait_until 5 has_line ' progress 100$' || fail "faster was not chosen"
wait_for_time_out "$zeros" "after faster"
gap=$(awk -v z="$zeros" '
  / progress 0$/ { seen++ } seen == z && / progress 100$/ { from = $1 } seen == z + 1 && / progress 0$/ && !to { to = $1 }
  END { print to - from }' "$work/keys.log")
{ [ "$gap" -ge 3000 ] && [ "$gap" -lt 5000 ]; } ||
  fail "the two ticks of the dwell after faster took $gap ms, not about 2 x 2000"

# 3. The bell: on, ringing while ticks go on, off at the next tap.
zeros=$(count ' progress 0$')
halves=$(count ' progress 50$')
two_taps
wait_until 5 eval '[ "$(plays)" -ge 1 ]' || fail "the bell did not sound"
wait_until 5 eval '[ "$(count " progress 50$")" -gt "$halves" ]' || fail "no tick while the bell rang"
[ "$(plays)" -ge 3 ] || fail "the bell sounded $(plays) time(s) in a tick of the dwell"
grep 'MULTIMEDIA_PlaySound' "$work/scankeys.out" | grep -Eqv 'fdwSound=[0-9A-Fa-f]*[13579BDFbdf]$' &&
  fail "a bell sound was played synchronously: $(grep 'MULTIMEDIA_PlaySound' "$work/scankeys.out" | head -n 1)"
tap
sleep 0.5
played=$(plays)
sleep 2
[ "$(plays)" -eq "$played" ] || fail "the bell went on after the tap: $played, then $(plays) sounds"
# The stopping tap fired nothing: the dwell runs out without another bell.
wait_for_time_out "$zeros" "after the bell"
[ "$(plays)" -eq "$played" ] || fail "the tap that stopped the bell rang it again"

# 4. Quit: the new pace is written back.
two_taps
wait_until 10 eval '! kill -0 "${pids[-1]}" 2>/dev/null' || fail "the panel did not quit"
grep -q "^Timer=2000"$'\r'"$" "$app/scankeys.ini" ||
  fail "the pace was not written back:"$'\n'"$(cat "$app/scankeys.ini")"
# The quitting tap's release may come after the panel is gone: only its
# down or its character would be typing.
has_line ' down 0x20$| char 0x0020$' && fail "Space reached the focused window"
has_line ' blur$' && fail "keylog lost the focus"

say "passed in $((SECONDS - started)) s; the dwell after faster took $gap ms; $played bell sound(s) until the tap, the first:" \
  "$(grep -m 1 MULTIMEDIA_PlaySound "$work/scankeys.out")"
exit 0
