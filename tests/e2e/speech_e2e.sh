#!/usr/bin/env bash
# Spoken scanning end to end: with Speech=1 the real panel starts, scans and
# fires whether or not the speech API can make its voice, and shows no dialog
# box, which would stop the scanning. Step scanning with two key switches
# acted on at once (as switch_step_e2e.sh): Space steps to group 2, Return
# enters it, Space steps to B, Return chooses B and Return fires it.
#   tests/e2e/speech_e2e.sh SCANKEYS_EXE KEYLOG_EXE SCANKEYS_SHEET_EXE default|missing|nosapi
# default: the system's default voice, which this Wine may or may not make;
# the panel's caption and scankeys-sheet check must then agree on it.
# missing: a voice no system has, refused by the real speech API: the caption
# ends in " (音声なし)" and check says why, with exit status 1.
# nosapi: sapi.dll disabled, as on a system without the speech API.
set -uo pipefail

if [ $# -ne 4 ] || { [ "$4" != default ] && [ "$4" != missing ] && [ "$4" != nosapi ]; }; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE SCANKEYS_SHEET_EXE default|missing|nosapi" >&2
  exit 2
fi
name="speech_e2e ($4)"
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"

panel_setup "$1" "$2"
sheet_tool=$3
voice_case=$4
voice=()
[ "$voice_case" = missing ] && voice=('SpeechVoice=NoSuchVoiceAnywhere')
# For check and the panel alike.
[ "$voice_case" = nosapi ] && export WINEDLLOVERRIDES="sapi=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' 'Timer=3000' 'Wait=30' 'ScanMethod=1' 'SwitchKey=32' \
  'Switch2Key=13' 'PressAtOnce=1' 'Speech=1' 'SpeechRate=2' 'SpeechVolume=80' "${voice[@]}" '[Sheet]' 'DefFile0=ab.ini'
write_file "$app/ab.ini" '[def]' 'ID=ab' 'label_num=3' '[labels]' 'label0=1,1,0,0,60,40,9,1,0x31' \
  'label1=A,2,0,40,60,40,9,1,0x41' 'label2=B,2,60,40,60,40,9,1,0x42' '[speech]' 'label1=エー' 'group2=エー ビー'
started=$SECONDS

# What scankeys-sheet check makes of the voice, with the real speech API.
app_windows=$(winepath -w "$app") || fail "winepath"
check_out=$(wine "$sheet_tool" check --app-dir "$app_windows" 2>&1)
check_status=$?
# Once in a CI run the tool, started by Wine, printed nothing at all (check
# prints a line for every file it reads): such a start is tried once more.
if [ -z "$check_out" ]; then
  echo "$name: check printed nothing (status $check_status); once more" >&2
  check_out=$(wine "$sheet_tool" check --app-dir "$app_windows" 2>&1)
  check_status=$?
fi
speech_line=$(grep -F 'Speech=1: ' <<<"$check_out")
[ -n "$speech_line" ] || fail "check said nothing of the voice (status $check_status):"$'\n'"$check_out"
say "check: ${speech_line#*: }"
case "$speech_line" in
  *': the voice is '*) made=1 ;;
  *': no voice: '*) made=0 ;;
  *) fail "check's line on the voice is neither: $speech_line" ;;
esac
if [ "$voice_case" = missing ]; then
  [ "$made" = 0 ] || fail "a voice named NoSuchVoiceAnywhere was made"
  grep -qF 'no installed voice has that SpeechVoice in its name' <<<"$speech_line" ||
    [[ "$speech_line" == *"speech API (SAPI 5) cannot be reached"* ]] ||
    fail "check gave another reason: $speech_line"
fi
if [ "$voice_case" = nosapi ]; then
  [ "$made" = 0 ] || fail "a voice was made without sapi.dll"
  [[ "$speech_line" == *"speech API (SAPI 5) cannot be reached"* ]] || fail "check gave another reason: $speech_line"
fi
expected_status=$((1 - made))
[ "$check_status" = "$expected_status" ] || fail "check ended with $check_status, not $expected_status"

start_keylog
start_panel
wait_until 5 has_line ' caption ' || fail "keylog saw no caption"
caption=$(grep -m 1 ' caption ' "$work/keys.log" | cut -d ' ' -f 3-)
if [ "$made" = 1 ]; then
  [ "$caption" = "scankeys ver.1.0" ] || fail "a voice was made, yet the caption is: $caption"
else
  [ "$caption" = "scankeys ver.1.0 (音声なし)" ] || fail "no voice, yet the caption is: $caption"
fi
step_to_b_and_fire
# A box shown at the start or on the first moves would be there by now.
sleep 1

keys=$(key_events)
expected=$'down 0x42\nchar 0x0062\nup 0x42'
[ "$keys" = "$expected" ] || fail "expected b alone; got:"$'\n'"$keys"
has_line ' dialog ' && fail "the panel showed a dialog box"
has_line ' blur$' && fail "keylog lost the focus"
[ "$(grep -c ' caption ' "$work/keys.log")" = 1 ] || fail "the caption changed while scanning"

say "passed in $((SECONDS - started)) s"
show_log
exit 0
