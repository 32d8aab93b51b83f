#!/usr/bin/env bash
# A press acted on at once, end to end: with PressAtOnce, a key switch
# (Space pressed on the X display) and a long tick (3 s), each firing press
# types the chosen label's key into the focused window (keylog.exe) at once,
# not at the next tick. Two taps enter the group and choose the label; then
# 20 presses fire it, each timed from just before xdotool presses Space to
# the label's key arriving in keylog (both on the wall clock). Every one must
# arrive within 1 s, a third of the tick; the script prints the median and
# the highest.
#   tests/e2e/press_at_once_e2e.sh SCANKEYS_EXE KEYLOG_EXE
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE" >&2
  exit 2
fi
name=press_at_once_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
timer_ms=3000
presses=20
limit_us=1000000

panel_setup "$1" "$2"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' "Timer=$timer_ms" 'Wait=1000' 'SwitchKey=32' 'PressAtOnce=1' \
  '[Sheet]' 'DefFile0=two.ini'
write_file "$app/two.ini" '[def]' 'ID=two' 'label_num=1' '[labels]' 'label0=two,1,0,0,120,40,9,1,0x32'
started=$SECONDS

start_keylog --realtime
start_panel
choose_by_two_taps

fired() { grep -c ' down 0x32$' "$work/keys.log"; }
for i in $(seq "$presses"); do
  before=$(fired)
  sent=${EPOCHREALTIME/./}
  xdotool keydown space
  more() { [ "$(fired)" -gt "$before" ]; }
  wait_until 5 more || fail "press $i typed nothing"
  xdotool keyup space
  arrived=$(grep ' down 0x32$' "$work/keys.log" | sed -n "$((before + 1))p" | cut -d ' ' -f 1)
  latency=$((arrived - sent))
  [ "$latency" -lt "$limit_us" ] || fail "press $i took $((latency / 1000)) ms, no sooner than a tick would"
  echo "$latency" >>"$work/latencies"
  sleep 0.1
done

keys=$(key_events | sort | uniq -c | awk '{ print $1, $2, $3 }' | paste -sd ' ')
[ "$keys" = "$presses char 0x0032 $presses down 0x32 $presses up 0x32" ] ||
  fail "expected $presses times 2 and no Space; got: $keys"
has_line ' blur$' && fail "keylog lost the focus"

ms() { awk '{ printf "%.1f", $1 / 1000 }'; }
sorted=$(sort -n "$work/latencies")
median=$(awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }' <<<"$sorted" | ms)
say "passed in $((SECONDS - started)) s; from the key press to the label's key in keylog, over $presses" \
  "presses: median $median ms, lowest $(head -n 1 <<<"$sorted" | ms) ms, highest $(tail -n 1 <<<"$sorted" | ms) ms"
exit 0
