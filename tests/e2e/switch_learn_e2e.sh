#!/usr/bin/env bash
# The switch at the first start, end to end. The settings name no switch and
# Wine has no joystick, so the panel asks for one: two presses of Space on
# the X display (reaching keylog meanwhile: nothing is taken while asking)
# make Space the switch, written to the settings file at once. Then, with no
# other setting, three 80 ms taps a tick apart enter, choose and fire the one
# label, and so do three taps within one tick: presses are kept in order
# between ticks. The file still names Space after the panel closes.
#   tests/e2e/switch_learn_e2e.sh SCANKEYS_EXE KEYLOG_EXE CLOSE_PANEL_EXE
# Needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh.
#
# The sheet has one group of one label, so whatever the ticks' phase the
# three presses enter it, choose the label and fire it, once.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE CLOSE_PANEL_EXE" >&2
  exit 2
fi
name=switch_learn_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
timer_ms=1500
wait_ticks=5  # the default Wait: the dwell after the firing

panel_setup "$1" "$2"
close_panel_exe=$3
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' "Timer=$timer_ms" '[Sheet]' 'DefFile0=one.ini'
write_file "$app/one.ini" '[def]' 'ID=one' 'label_num=1' '[labels]' 'label0=one,1,0,0,120,40,9,1,0x31'
started=$SECONDS

tap80() {
  xdotool keydown space
  sleep 0.08
  xdotool keyup space
}
kept() { grep -q "^SwitchKey=32"$'\r'"$" "$app/scankeys.ini"; }
spaces_seen() { grep -c ' down 0x20$' "$work/keys.log"; }
# One firing of the label after the mark: its key, and nothing else.
expect_one_firing() {
  local mark=$1 what=$2 events
  wait_until $((4 * timer_ms / 1000 + 2)) has_event_after " $mark\$" '^up 0x31$' || fail "$what: the label did not fire"
  # Anything more would come within a tick or two.
  sleep $((2 * timer_ms / 1000 + 1))
  events=$(events_after " $mark\$" | grep -E '^(down|up|sysdown|sysup|char) ')
  [ "$events" = $'down 0x31\nchar 0x0031\nup 0x31' ] ||
    fail "$what: expected exactly one key 1 and no Space; got:"$'\n'"$events"
}

start_keylog
start_panel

# Asked for a switch: Space twice.
tap80
sleep 0.5
tap80
wait_until 10 kept || fail "Space was not written to the settings as the switch"
wait_until 5 eval '[ "$(spaces_seen)" -ge 2 ]' || fail "the presses that taught the switch did not reach keylog"

# Three taps, a tick apart: enter, choose, fire.
echo "0 mark1" >>"$work/keys.log"
for _ in 1 2 3; do
  tap80
  sleep $((timer_ms / 1000)).$((timer_ms % 1000 / 100 + 1))
done
expect_one_firing mark1 "three taps a tick apart"

# Back to the groups once the dwell has run out; then three taps within one tick.
wait_until $(((wait_ticks + 2) * timer_ms / 1000)) has_event_after ' mark1$' '^progress 0$' ||
  fail "the dwell did not run out"
echo "0 mark2" >>"$work/keys.log"
for _ in 1 2 3; do
  tap80
  sleep 0.12
done
expect_one_firing mark2 "three taps within one tick"
[ "$(spaces_seen)" -eq 2 ] || fail "the switch reached keylog"
has_line ' blur$' && fail "keylog lost the focus"

# Closed: the file still names the switch, beside what the close wrote.
wine "$close_panel_exe" || fail "cannot ask the panel to close"
wait_until 10 eval 'grep -q "^Top=" "$app/scankeys.ini"' || fail "the close did not write the settings"
kept || fail "the settings file lost the switch at close"

say "passed in $((SECONDS - started)) s"
show_log
exit 0
