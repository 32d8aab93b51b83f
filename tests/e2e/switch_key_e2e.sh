#!/usr/bin/env bash
# The key switch end to end: Space pressed on the X display (as a switch on a
# keyboard would be) drives the real panel, which types a key into another
# program's focused window; Space itself never gets there.
#   tests/e2e/switch_key_e2e.sh SCANKEYS_EXE KEYLOG_EXE SAMPLES_DIR
# Needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh.
#
# Three counted presses fire the first label of the first row of the 109-key
# sheet: enter the group, choose the label, fire it. Ticks come every
# $timer_ms; with LatchPress a tap between two ticks counts for the next one,
# so taps come often until the choice shows (the progress bar goes to 100,
# which the log records), then one more tap, then none: that makes exactly
# one firing whatever the ticks' phase. Only the first tap must beat the
# first tick, which comes a whole tick period after the panel appears.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE SAMPLES_DIR" >&2
  exit 2
fi
scankeys_exe=$1
keylog_exe=$2
samples=$3
timer_ms=3000
tap_gap=0.4  # seconds between taps while waiting for the choice

say() { echo "switch_key_e2e: $*" >&2; }

work=""
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT

show_log() {
  if [ -n "$work" ] && [ -f "$work/keys.log" ]; then
    say "the log:"
    sed 's/^/  /' "$work/keys.log" >&2
  fi
}
fail() {
  say "FAIL: $*"
  show_log
  exit 1
}

if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  fail "needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh"
fi
command -v xdotool >/dev/null || fail "xdotool is missing"

# Runs the command until it succeeds, for up to $1 seconds.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  while ! "$@"; do
    [ "$SECONDS" -le "$deadline" ] || return 1
    sleep 0.02
  done
}
has_line() { grep -Eq -- "$1" "$work/keys.log" 2>/dev/null; }
# The log's events, without time stamps, after the first line matching $1.
events_after() { awk -v from="$1" 'seen { $1 = ""; sub(/^ /, ""); print } !seen && $0 ~ from { seen = 1 }' "$work/keys.log"; }
has_event_after() { events_after "$1" | grep -Eq -- "$2"; }

tap() {
  xdotool keydown space
  sleep 0.05
  xdotool keyup space
}

work=$(mktemp -d) || fail "mktemp"
app="$work/app"
mkdir "$app" || fail "mkdir"
cp "$scankeys_exe" "$app/scankeys.exe" || fail "cannot copy scankeys.exe"
cp "$samples"/*.ini "$app/" || fail "cannot copy the samples"
# The sample settings with Space as the switch, taps kept between ticks and
# a slow tick; the file's CRLF line ends stay.
sed -i -E \
  -e 's/^(\[global\])(\r?)$/\1\2\nSwitchKey=32\2\nLatchPress=1\2/' \
  -e "s/^Timer=[^\r]*(\r?)$/Timer=$timer_ms\1/" \
  "$app/scankeys.ini" || fail "cannot write the settings"
if ! grep -q "^SwitchKey=32"$'\r'"$" "$app/scankeys.ini" || ! grep -q "^Timer=$timer_ms"$'\r'"$" "$app/scankeys.ini"; then
  fail "the sample settings have no [global] section or no Timer key"
fi

log_windows=$(winepath -w "$work/keys.log") || fail "winepath"
started=$SECONDS

# The window the keys are meant for, focused before the panel starts.
wine "$keylog_exe" "$log_windows" >"$work/keylog.out" 2>&1 &
pids+=($!)
wait_until 30 has_line ' ready$' || fail "keylog.exe did not start"
keylog_window=$(xdotool search --sync --limit 1 --name '^keylog$') || fail "no X window for keylog"
xdotool windowfocus --sync "$keylog_window" || fail "cannot focus keylog"
wait_until 10 has_line ' focus$' || fail "keylog did not get the focus"

wine "$app/scankeys.exe" >"$work/scankeys.out" 2>&1 &
pids+=($!)
# keylog writes "panel" once the panel's window is on screen.
wait_until 30 has_line ' panel$' || fail "the panel did not appear"

# Taps until the progress bar shows the choice: the second counted press.
deadline=$((SECONDS + 8 * timer_ms / 1000))
while ! has_line ' progress 100$'; do
  [ "$SECONDS" -le "$deadline" ] || fail "no choice after $((8 * timer_ms / 1000)) s of taps"
  has_line ' (down|up) 0x20$' && fail "Space reached the focused window"
  tap
  sleep "$tap_gap"
done
# Certainly after the choosing tick: counts for the next one, which fires.
tap
wait_until $((3 * timer_ms / 1000)) has_line ' up 0x' || fail "no key arrived"
# The next tick, with no tap before it, only shortens the dwell: the bar
# drops below 100, and nothing more may have been fired by then.
wait_until $((3 * timer_ms / 1000)) has_event_after ' up 0x' '^progress ([0-9]|[1-9][0-9])$' ||
  fail "no tick after the firing"

keys=$(cut -d ' ' -f 2- "$work/keys.log" | grep -E '^(down|up|sysdown|sysup|char) ')
expected=$'down 0x31\nchar 0x0031\nup 0x31'
if [ "$keys" != "$expected" ]; then
  hint=""
  grep -q '^down 0x09$' <<<"$keys" &&
    hint=" (Tab opens the second row: the first tap came after the first tick)"
  fail "expected exactly one key 1 (0x31): down, its character, up; got$hint:"$'\n'"$keys"
fi
grep -Eq ' (down|up|sysdown|sysup) 0x20$| char 0x0020$' "$work/keys.log" && fail "Space reached the focused window"
grep -q ' blur$' "$work/keys.log" && fail "keylog lost the focus"
[ "$(xdotool getwindowfocus)" = "$keylog_window" ] || fail "the X focus left keylog"

say "passed in $((SECONDS - started)) s"
show_log
exit 0
