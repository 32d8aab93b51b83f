#!/usr/bin/env bash
# The key switch end to end: Space pressed on the X display (as a switch on a
# keyboard would be) drives the real panel, which types a key into another
# program's focused window; Space itself never gets there.
#   tests/e2e/switch_key_e2e.sh SCANKEYS_EXE KEYLOG_EXE SAMPLES_DIR
# Needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh.
#
# Three counted presses fire the first label of the first row of the first
# sheet, the kana table's あ (key A; the table without its keys' row and
# prediction row, which come before it): enter the group, choose the label, fire
# it. Ticks come every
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

name=switch_key_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"

panel_setup "$scankeys_exe" "$keylog_exe"
cp "$samples"/*.ini "$app/" || fail "cannot copy the samples"
without_predictions "$app/kana.ini"
without_keys_row "$app/kana.ini"
# The sample settings with Space as the switch, taps kept between ticks and
# a slow tick; the file's CRLF line ends stay.
sed -i -E \
  -e 's/^(\[global\])(\r?)$/\1\2\nSwitchKey=32\2\nLatchPress=1\2/' \
  -e "s/^Timer=[^\r]*(\r?)$/Timer=$timer_ms\1/" \
  "$app/scankeys.ini" || fail "cannot write the settings"
if ! grep -q "^SwitchKey=32"$'\r'"$" "$app/scankeys.ini" || ! grep -q "^Timer=$timer_ms"$'\r'"$" "$app/scankeys.ini"; then
  fail "the sample settings have no [global] section or no Timer key"
fi

started=$SECONDS

# The window the keys are meant for, focused before the panel starts.
start_keylog
start_panel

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
# The kana table fires once a selection (its RepeatFire=0): scanning goes
# back to the groups. Nothing more may be fired by the tick after.
sleep $((3 * timer_ms / 2000))

keys=$(key_events)
expected=$'down 0x41\nchar 0x0061\nup 0x41'
if [ "$keys" != "$expected" ]; then
  hint=""
  grep -q '^down 0x4B$' <<<"$keys" &&
    hint=" (K opens the second row: the first tap came after the first tick)"
  fail "expected exactly one key A (0x41): down, its character, up; got$hint:"$'\n'"$keys"
fi
grep -Eq ' (down|up|sysdown|sysup) 0x20$| char 0x0020$' "$work/keys.log" && fail "Space reached the focused window"
grep -q ' blur$' "$work/keys.log" && fail "keylog lost the focus"
[ "$(xdotool getwindowfocus)" = "$keylog_window" ] || fail "the X focus left keylog"

say "passed in $((SECONDS - started)) s"
show_log
exit 0
