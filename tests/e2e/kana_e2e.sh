#!/usr/bin/env bash
# The kana table end to end: the sample kana.ini on the real panel types the
# romaji of its kana into another program's window, every key in order. Step
# scanning with two key switches acted on at once (Space steps, Return
# enters, chooses and fires), so no tick comes between the presses; the
# sheet's RepeatFire=0 puts the highlight on the next row after each kana.
# Without the prediction row the keys' row comes first, then the kana rows.
# あ (the あ row's first label) types A; ん, in the わ row, types N N; the
# small っ, in the same row, types X T U. Wine has no IME: the window sees
# the keys and their letters, which the IME would make into あんっ.
#   tests/e2e/kana_e2e.sh SCANKEYS_EXE KEYLOG_EXE SAMPLES_DIR
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 SCANKEYS_EXE KEYLOG_EXE SAMPLES_DIR" >&2
  exit 2
fi
name=kana_e2e
# shellcheck source=tests/e2e/panel_e2e.sh
. "$(dirname "$0")/panel_e2e.sh"

panel_setup "$1" "$2"
cp "$3/kana.ini" "$app/" || fail "cannot copy kana.ini"
without_predictions "$app/kana.ini"
write_file "$app/scankeys.ini" '[global]' 'Sheets=1' 'Timer=3000' 'Wait=30' 'ScanMethod=1' 'SwitchKey=32' \
  'Switch2Key=13' 'PressAtOnce=1' '[Sheet]' 'DefFile0=kana.ini'
started=$SECONDS

# Presses of a key, each acted on before the next.
presses() {
  local key=$1 count=$2
  for ((i = 0; i < count; i++)); do press "$key"; done
}
ups() { key_events | grep -c "^up $1\$"; }
# Return enters the highlighted row; Space steps to the label; Return
# chooses it and Return fires it; then its keys' last up arrives.
fire() {
  local steps=$1 last_key=$2 ups_after=$3
  press Return
  presses space "$steps"
  press Return
  press Return
  wait_until 5 test "$(ups "$last_key")" -ge "$ups_after" || fail "the label did not fire (no up $last_key)"
}

start_keylog
start_panel
press space        # from the keys' row to the あ row
fire 0 0x41 1      # あ: entered on its first label
presses space 8    # from the か row to the わ row
fire 2 0x4E 2      # ん: わ を ん
presses space 10   # round the eleven rows from the keys' row to the わ row
fire 4 0x55 1      # っ: わ を ん ー っ
sleep 0.3

keys=$(key_events)
expected=$'down 0x41\nchar 0x0061\nup 0x41'
expected+=$'\ndown 0x4E\nchar 0x006E\nup 0x4E\ndown 0x4E\nchar 0x006E\nup 0x4E'
expected+=$'\ndown 0x58\nchar 0x0078\nup 0x58\ndown 0x54\nchar 0x0074\nup 0x54\ndown 0x55\nchar 0x0075\nup 0x55'
[ "$keys" = "$expected" ] || fail "expected a, n n, x t u; got:"$'\n'"$keys"
has_line ' blur$' && fail "keylog lost the focus"

say "passed in $((SECONDS - started)) s"
show_log
exit 0
