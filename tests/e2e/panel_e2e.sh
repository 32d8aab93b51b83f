# What the end-to-end scripts of the key switch share; sourced, not run.
# The caller sets `name` (for messages) before sourcing it. Then:
#   panel_setup SCANKEYS_EXE KEYLOG_EXE   a work folder with an application
#                                         folder ($app) holding scankeys.exe
#   write_file PATH LINE...               a file of CRLF lines
#   start_keylog [--realtime]             the focused window keys are typed into
#                                         (--realtime: its times on the wall clock, in µs)
#   start_panel                           scankeys.exe, once its window shows
#   tap | press KEY | choose_by_two_taps | step_to_b_and_fire | wait_until | ...   see below
# Everything started is ended and the work folder removed at exit.
# Needs DISPLAY and WINEPREFIX: run the caller inside scripts/wine-session.sh.

say() { echo "$name: $*" >&2; }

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
# The time stamp of the first line matching $1, or nothing.
time_of() { grep -E -m 1 -- "$1" "$work/keys.log" 2>/dev/null | cut -d ' ' -f 1; }
# The log's events, without time stamps, after the first line matching $1.
events_after() { awk -v from="$1" 'seen { $1 = ""; sub(/^ /, ""); print } !seen && $0 ~ from { seen = 1 }' "$work/keys.log"; }
has_event_after() { events_after "$1" | grep -Eq -- "$2"; }
# The key events of the log (down, up, char), without time stamps.
key_events() { cut -d ' ' -f 2- "$work/keys.log" | grep -E '^(down|up|sysdown|sysup|char) '; }

# Space pressed and released on the X display, as a switch that types a key.
tap() {
  xdotool keydown space
  sleep 0.05
  xdotool keyup space
}

# Takes the labels whose record matches an extended regular expression out
# of a copy of a sample sheet; they must be its last records. Bytes, not
# characters: the sheets are Shift_JIS.
take_labels_out() {
  local sheet=$1 record=$2 what=$3 n total
  n=$(LC_ALL=C grep -Eac "^label[0-9]+=$record" "$sheet")
  total=$(sed -n 's/^label_num=\([0-9]*\).*/\1/p' "$sheet")
  LC_ALL=C sed -i -E -e "/^label[0-9]+=$record/d" -e "s/^label_num=[0-9]+/label_num=$((total - n))/" "$sheet" ||
    fail "cannot take $what out of $sheet"
  [ "$n" -gt 0 ] || fail "$sheet has no $what"
}

# A sample sheet without its prediction row (the labels of command 216, the
# sheet's last records): a test of its other labels counts on where they were.
without_predictions() { take_labels_out "$1" '.*,2,216,' "the prediction row"; }

# The kana table without its keys' row (group 0, 変換 to 次のシート, the
# records before the prediction row): after without_predictions its first
# group is the あ row.
without_keys_row() { take_labels_out "$1" '[^,]*,0,' "the keys' row"; }

# With PressAtOnce and FireOnChoose=1: one tap enters the highlighted group,
# the next fires its label; then time for the panel to act.
fire_by_two_taps() {
  tap
  sleep 0.3
  tap
  sleep 0.5
}
# The characters keylog received, as UTF-16 codes: "0x0061 0x0062".
received_codes() { grep -E ' char 0x[0-9A-F]{4}$' "$work/keys.log" | awk '{ print $3 }' | paste -sd ' '; }

# With PressAtOnce: one tap enters the highlighted group, the next chooses
# its label, which the progress bar shows.
choose_by_two_taps() {
  tap
  sleep 0.3
  tap
  wait_until 5 has_line ' progress 100$' || fail "two taps did not choose the label"
}

# A key ($1, an xdotool name) pressed and released on the X display, then
# time for the panel to act on it.
press() {
  xdotool keydown "$1"
  sleep 0.05
  xdotool keyup "$1"
  sleep 0.3
}

# Step scanning (ScanMethod=1) with Space and Return acted on at once, on a
# sheet of group 1 ("1") and group 2 ("A", "B"): Space steps to group 2,
# Return enters it, Space steps to B, Return chooses B and Return fires it.
step_to_b_and_fire() {
  press space
  press Return
  press space
  press Return
  wait_until 5 has_line ' progress 100$' || fail "B was not chosen"
  press Return
  wait_until 5 has_line ' up 0x42$' || fail "B did not fire"
}

# Taps with $1 until the progress bar shows a chosen label (the second
# counted press), then once more: that tap counts for the tick after the
# choice, which fires the label. Taps come every $2 seconds; give up after
# $3 seconds.
choose_and_fire() {
  local tapper=$1 gap=$2 patience=$3
  local deadline=$((SECONDS + patience))
  while ! has_line ' progress 100$'; do
    [ "$SECONDS" -le "$deadline" ] || fail "no choice after $patience s of taps"
    $tapper
    sleep "$gap"
  done
  $tapper
}

panel_setup() {
  if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
    fail "needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh"
  fi
  command -v xdotool >/dev/null || fail "xdotool is missing"
  scankeys_exe=$1
  keylog_exe=$2
  work=$(mktemp -d) || fail "mktemp"
  app="$work/app"
  mkdir "$app" || fail "mkdir"
  cp "$scankeys_exe" "$app/scankeys.exe" || fail "cannot copy scankeys.exe"
  log_windows=$(winepath -w "$work/keys.log") || fail "winepath"
}

write_file() {
  local path=$1
  shift
  printf '%s\r\n' "$@" >"$path" || fail "cannot write $path"
}

start_keylog() {
  wine "$keylog_exe" "$log_windows" "$@" >"$work/keylog.out" 2>&1 &
  pids+=($!)
  wait_until 30 has_line ' ready$' || fail "keylog.exe did not start"
  keylog_window=$(xdotool search --sync --limit 1 --name '^keylog$') || fail "no X window for keylog"
  xdotool windowfocus --sync "$keylog_window" || fail "cannot focus keylog"
  wait_until 10 has_line ' focus$' || fail "keylog did not get the focus"
}

# keylog writes "panel" once the panel's window is on screen.
start_panel() {
  wine "$app/scankeys.exe" >"$work/scankeys.out" 2>&1 &
  pids+=($!)
  wait_until 30 has_line ' panel$' || fail "the panel did not appear"
}
