#!/usr/bin/env bash
# A file chosen with the open-file command (206) opens in its program, from
# a panel installed in a folder named outside code page 932 and a file named
# so too: C:\users\Zoë\scankeys ✓\scankeys.exe opens C:\users\Zoë\docs ✓\résumé ✓.txt.
#   tests/e2e/open_file_e2e.sh SCANKEYS_EXE KEYLOG_EXE CHOOSE_FILE_EXE OPEN_TARGET_EXE
# Needs DISPLAY and WINEPREFIX (a throw-away prefix: it registers .txt for
# its own program): run it inside scripts/wine-session.sh.
#
# The panel's one label is the open-file command; Space is the switch (as in
# switch_key_e2e.sh: taps until the choice shows on the progress bar, then
# one more). choose_file.exe answers the dialog; the shell then starts
# open_target.exe, which logs the path it was given, its working folder and
# the file's first line.
set -uo pipefail
# Wine takes file names and arguments in the locale's encoding: UTF-8 here.
export LC_ALL=C.UTF-8

if [ $# -ne 4 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE CHOOSE_FILE_EXE OPEN_TARGET_EXE" >&2
  exit 2
fi
scankeys_exe=$1
keylog_exe=$2
choose_exe=$3
target_exe=$4
timer_ms=3000
tap_gap=0.4

say() { echo "open_file_e2e: $*" >&2; }

pids=()
made=()
work=""
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  for dir in "${made[@]}"; do rm -rf "$dir"; done
  [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT

fail() {
  say "FAIL: $*"
  for f in keys.log choose.out opened.log scankeys.out; do
    [ -f "$work/$f" ] && { say "$f:"; sed 's/^/  /' "$work/$f" >&2; }
  done
  exit 1
}

if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  fail "needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh"
fi
command -v xdotool >/dev/null || fail "xdotool is missing"

wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  while ! "$@"; do
    [ "$SECONDS" -le "$deadline" ] || return 1
    sleep 0.02
  done
}
has_line() { grep -Eq -- "$1" "$work/keys.log" 2>/dev/null; }
tap() {
  xdotool keydown space
  sleep 0.05
  xdotool keyup space
}

work=$(mktemp -d) || fail "mktemp"
users="$WINEPREFIX/drive_c/users"
app="$users/Zoë/scankeys ✓"
docs="$users/Zoë/docs ✓"
[ -e "$users/Zoë" ] && fail "$users/Zoë is there already"
made+=("$users/Zoë")
mkdir -p "$app" "$docs" || fail "mkdir"
cp "$scankeys_exe" "$app/scankeys.exe" || fail "cannot copy scankeys.exe"
printf 'résumé ✓ opened\r\n' >"$docs/résumé ✓.txt"
printf '[global]\r\nSwitchKey=32\r\nLatchPress=1\r\nTimer=%s\r\nSheets=1\r\n[Sheet]\r\nDefFile0=open.ini\r\n' \
  "$timer_ms" >"$app/scankeys.ini"
printf '[def]\r\nID=open\r\nCaption=open\r\nlabel_num=1\r\n[labels]\r\nlabel0=open,1,10,10,200,60,0,2,206\r\n' \
  >"$app/open.ini"

# .txt files open in the test's own program, for this prefix only.
target_windows=$(winepath -w "$target_exe") || fail "winepath"
log_windows=$(winepath -w "$work/opened.log") || fail "winepath"
wine reg add 'HKCR\.txt' /ve /d scankeys.e2etext /f >/dev/null 2>&1 || fail "cannot register .txt"
wine reg add 'HKCR\scankeys.e2etext\shell\open\command' /ve /d "\"$target_windows\" \"$log_windows\" \"%1\"" /f \
  >/dev/null 2>&1 || fail "cannot register the program for .txt"

keys_windows=$(winepath -w "$work/keys.log") || fail "winepath"
wine "$keylog_exe" "$keys_windows" >"$work/keylog.out" 2>&1 &
pids+=($!)
wait_until 30 has_line ' ready$' || fail "keylog.exe did not start"
keylog_window=$(xdotool search --sync --limit 1 --name '^keylog$') || fail "no X window for keylog"
xdotool windowfocus --sync "$keylog_window" || fail "cannot focus keylog"

started=$SECONDS
wine 'C:\users\Zoë\scankeys ✓\scankeys.exe' >"$work/scankeys.out" 2>&1 &
pids+=($!)
wait_until 30 has_line ' panel$' || fail "the panel did not appear"
wine "$choose_exe" 'C:\users\Zoë\docs ✓\résumé ✓.txt' >"$work/choose.out" 2>&1 &
choose_pid=$!
pids+=("$choose_pid")

deadline=$((SECONDS + 8 * timer_ms / 1000))
while ! has_line ' progress 100$'; do
  [ "$SECONDS" -le "$deadline" ] || fail "no choice after $((8 * timer_ms / 1000)) s of taps"
  tap
  sleep "$tap_gap"
done
tap  # fires the open-file command at the next tick

wait_until 60 test -s "$work/opened.log" || fail "the file was not opened"
wait "$choose_pid" || fail "choose_file.exe did not choose"
expected=$'arg C:\\users\\Zoë\\docs ✓\\résumé ✓.txt\ncwd C:\\users\\Zoë\\docs ✓\ntext résumé ✓ opened'
wait_until 5 grep -q '^text ' "$work/opened.log"
opened=$(cat "$work/opened.log")
[ "$opened" = "$expected" ] || fail "expected the program to get:"$'\n'"$expected"$'\n'"got:"$'\n'"$opened"

say "passed in $((SECONDS - started)) s"
exit 0
