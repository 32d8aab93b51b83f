#!/usr/bin/env bash
# A switch whose utility injects its key, end to end: inject_key.exe taps
# Space with keybd_event and no extra information, as another program does.
# It works as the switch and never reaches the focused window (keylog.exe),
# while the Space that the panel's own Keys label types does. Before that, a
# Space held down since before the panel started gets its up in the window
# that saw it go down.
#   tests/e2e/switch_injected_e2e.sh SCANKEYS_EXE KEYLOG_EXE INJECT_KEY_EXE
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE INJECT_KEY_EXE" >&2
  exit 2
fi
name=switch_injected_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
timer_ms=2000

panel_setup "$1" "$2"
inject_exe=$3
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' "Timer=$timer_ms" 'Wait=30' 'SwitchKey=32' 'LatchPress=1' \
  '[Sheet]' 'DefFile0=space.ini'
write_file "$app/space.ini" '[def]' 'ID=space' 'label_num=1' '[labels]' 'label0=space,1,0,0,120,40,9,1,0x20'
started=$SECONDS

start_keylog
xdotool keydown space
wait_until 10 has_line ' down 0x20$' || fail "the held Space did not reach keylog"
start_panel
xdotool keyup space
wait_until 10 has_line ' up 0x20$' || fail "the Space held since before the panel never came up in keylog"
echo "0 mark" >>"$work/keys.log"

inject() { wine "$inject_exe" 32 || fail "inject_key.exe failed"; }
# One tap a tick: latched taps wait their turn, so more would fire more.
choose_and_fire inject 2.2 $((8 * timer_ms / 1000))
wait_until $((3 * timer_ms / 1000)) has_event_after ' mark$' '^up 0x20$' || fail "the Space label did not fire"
# The next tick, with no tap before it, only shortens the dwell.
tick_after_firing() { events_after ' mark$' | awk 'fired && /^progress/ { ticked = 1 } /^up 0x20$/ { fired = 1 } END { exit !ticked }'; }
wait_until $((3 * timer_ms / 1000)) tick_after_firing || fail "no tick after the firing"

keys=$(events_after ' mark$' | grep -E '^(down|up|sysdown|sysup|char) ')
expected=$'down 0x20\nchar 0x0020\nup 0x20'
[ "$keys" = "$expected" ] ||
  fail "expected the label's one Space and none of the injected ones; got:"$'\n'"$keys"
has_line ' blur$' && fail "keylog lost the focus"

say "passed in $((SECONDS - started)) s"
show_log
exit 0
