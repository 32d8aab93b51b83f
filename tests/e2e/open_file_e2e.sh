#!/usr/bin/env bash
# A file chosen with the open-file command (206) opens in its program, from
# a panel installed in a folder named outside code page 932 and a file named
# so too: C:\users\Zoë\scankeys ✓\scankeys.exe opens C:\users\Zoë\docs ✓\résumé ✓.txt.
#   tests/e2e/open_file_e2e.sh SCANKEYS_EXE KEYLOG_EXE CHOOSE_FILE_EXE OPEN_TARGET_EXE
# It registers .txt for a program of its own: run it inside
# scripts/wine-session.sh, whose prefix is thrown away.
#
# The panel's one label is the open-file command, fired with the key switch;
# choose_file.exe answers the dialog; the shell then starts open_target.exe,
# which logs the path it was given, its working folder and the file's first
# line.
set -uo pipefail
# Wine takes file names and arguments in the locale's encoding: UTF-8 here.
export LC_ALL=C.UTF-8

if [ $# -ne 4 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE CHOOSE_FILE_EXE OPEN_TARGET_EXE" >&2
  exit 2
fi
name=open_file_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"
choose_exe=$3
target_exe=$4
timer_ms=3000

panel_setup "$1" "$2"
users="$WINEPREFIX/drive_c/users"
[ -e "$users/Zoë" ] && fail "$users/Zoë is there already"
trap 'cleanup; rm -rf "$users/Zoë"' EXIT
app="$users/Zoë/scankeys ✓"
docs="$users/Zoë/docs ✓"
mkdir -p "$app" "$docs" || fail "mkdir"
cp "$scankeys_exe" "$app/scankeys.exe" || fail "cannot copy scankeys.exe"
write_file "$docs/résumé ✓.txt" 'résumé ✓ opened'
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' "Timer=$timer_ms" 'SwitchKey=32' 'LatchPress=1' \
  '[Sheet]' 'DefFile0=open.ini'
write_file "$app/open.ini" '[def]' 'ID=open' 'label_num=1' '[labels]' 'label0=open,1,10,10,200,60,0,2,206'

# .txt files open in the test's own program, in this prefix only.
target_windows=$(winepath -w "$target_exe") || fail "winepath"
opened_windows=$(winepath -w "$work/opened.log") || fail "winepath"
wine reg add 'HKCR\.txt' /ve /d scankeys.e2etext /f >/dev/null 2>&1 || fail "cannot register .txt"
wine reg add 'HKCR\scankeys.e2etext\shell\open\command' /ve /d "\"$target_windows\" \"$opened_windows\" \"%1\"" /f \
  >/dev/null 2>&1 || fail "cannot register the program for .txt"
started=$SECONDS

start_keylog
start_panel
wine "$choose_exe" 'C:\users\Zoë\docs ✓\résumé ✓.txt' >"$work/choose.out" 2>&1 &
choose_pid=$!
pids+=("$choose_pid")
choose_and_fire tap 0.4 $((8 * timer_ms / 1000))

wait_until 60 grep -qs '^text ' "$work/opened.log" ||
  fail "the file was not opened; choose_file.exe said: $(cat "$work/choose.out")"
wait "$choose_pid" || fail "choose_file.exe did not choose: $(cat "$work/choose.out")"
expected=$'arg C:\\users\\Zoë\\docs ✓\\résumé ✓.txt\ncwd C:\\users\\Zoë\\docs ✓\ntext résumé ✓ opened'
opened=$(cat "$work/opened.log")
[ "$opened" = "$expected" ] || fail "expected the program to get:"$'\n'"$expected"$'\n'"got:"$'\n'"$opened"

say "passed in $((SECONDS - started)) s"
exit 0
