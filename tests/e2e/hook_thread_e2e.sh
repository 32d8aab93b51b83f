#!/usr/bin/env bash
# The switch key's hook thread with keys pressed on the X display: 20 taps
# of Space give 40 reports on the user-interface thread, alternately down and
# up, and no Space reaches the focused window. Prints how old the reports
# were when that thread got them (the time from the key on the display to
# the report): median, lowest and highest.
#   tests/e2e/hook_thread_e2e.sh HOOK_PROBE_EXE
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 HOOK_PROBE_EXE" >&2
  exit 2
fi
name=hook_thread_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
taps=20

if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  fail "needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh"
fi
work=$(mktemp -d) || fail "mktemp"
log_windows=$(winepath -w "$work/keys.log") || fail "winepath"
wine "$1" "$log_windows" >"$work/probe.out" 2>&1 &
pids+=($!)
wait_until 30 has_line ' (ready|refused)$' || fail "hook_probe.exe did not start"
has_line ' refused$' && fail "the system refused the hook"
probe_window=$(xdotool search --sync --limit 1 --name '^hook_probe$') || fail "no X window for hook_probe"
xdotool windowfocus --sync "$probe_window" || fail "cannot focus hook_probe"

for _ in $(seq "$taps"); do
  xdotool keydown space
  sleep 0.1
  xdotool keyup space
  sleep 0.15
done
reports() { grep -c ' report ' "$work/keys.log"; }
enough() { [ "$(reports)" -ge $((2 * taps)) ]; }
wait_until 10 enough || fail "only $(reports) of $((2 * taps)) reports arrived"
sleep 0.3

order=$(grep ' report ' "$work/keys.log" | cut -d ' ' -f 3 | paste -sd ' ')
expected=$(for _ in $(seq "$taps"); do printf 'down up '; done)
[ "$order " = "$expected" ] || fail "reports out of order or too many: $order"
has_line ' (down|up) 0x20$| char 0x0020$' && fail "Space reached the focused window"

ages=$(grep ' report ' "$work/keys.log" | cut -d ' ' -f 4 | sort -n)
count=$(wc -l <<<"$ages")
median=$(sed -n "$(((count + 1) / 2))p" <<<"$ages")
say "passed: $count reports; age at the report: median $median ms, lowest $(head -n 1 <<<"$ages") ms, highest $(tail -n 1 <<<"$ages") ms"
exit 0
