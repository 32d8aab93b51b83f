#!/usr/bin/env bash
# The sheet editor driven as a carer drives it, with the mouse and keys of
# the X display: 109.ini opened from the command line, the label "Q" dragged
# 40 px right, the caption of "1" changed in the property pane, a label added
# on an empty spot and made the command "次のシートへ" (194) from the lists,
# closing asks while a change is unsaved (Cancel keeps it open); Ctrl+S;
# closing then asks nothing. Then:
#   - scankeys-sheet show --json of the saved file differs from the
#     original's in exactly those three labels;
#   - the panel started with the saved sheet shows the new label where it
#     was put: the only difference its window shows from a panel whose
#     sheet lacks the label is a 40 x 40 square, as far from label0 as the
#     record says.
#   tests/e2e/sheet_editor_e2e.sh EDIT_EXE SCANKEYS_EXE SHEET_EXE SAMPLES_DIR
# Needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh.
set -uo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 EDIT_EXE SCANKEYS_EXE SHEET_EXE SAMPLES_DIR" >&2
  exit 2
fi
name=sheet_editor_e2e
say() { echo "$name: $*" >&2; }
fail() {
  say "FAIL: $*"
  exit 1
}
if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  fail "needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh"
fi
for tool in xdotool import convert python3 iconv; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

pids=()
work=$(mktemp -d) || fail "mktemp"
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
app="$work/app"
mkdir "$app" || fail "mkdir"
cp "$1" "$app/scankeys-edit.exe" && cp "$2" "$app/scankeys.exe" && cp "$3" "$app/scankeys-sheet.exe" &&
  cp "$4"/*.ini "$app/" || fail "cannot fill the application folder"
# 109.ini the only sheet, and a timer slow enough that the highlight stays
# where it starts while the pictures are taken.
printf '%s\r\n' '[global]' 'Sheets=1' 'Timer=60000' 'SwitchKey=135' 'Left=0' 'Top=0' '[Sheet]' 'DefFile0=109.ini' >"$app/scankeys.ini"
cp "$app/109.ini" "$work/original.ini"
started=$SECONDS

wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

(cd "$app" && exec wine scankeys-edit.exe 109.ini >"$work/edit.out" 2>&1) &
pids+=($!)
editor=$(timeout 30 xdotool search --sync --limit 1 --name '^109\.ini - ') || fail "the editor did not open 109.ini"
sleep 1
# Where the client area starts in the X window (the frame Wine draws).
frame_x=4
frame_y=22
# Client coordinates of the editor at 96 DPI: the sheet at (8, 40), the
# property pane's fields at x 775.
at() { xdotool mousemove --window "$editor" $((frame_x + $1)) $((frame_y + $2)); }
click() {
  at "$1" "$2"
  xdotool click 1
  sleep 0.4
}
sheet() { echo $((8 + $1)) $((40 + $2)); }

# Q: label15, at (47, 76) 34 x 34. Dragged by its middle, 40 px right in steps.
read -r qx qy < <(sheet 64 93)
at "$qx" "$qy"
xdotool mousedown 1
for step in 10 20 30 40; do
  at $((qx + step)) "$qy"
  sleep 0.1
done
xdotool mouseup 1
sleep 0.5

# "1": label0, at (2, 4). Selected, then its caption in the property pane.
read -r x y < <(sheet 19 21)
click "$x" "$y"
click 875 52
xdotool key --clearmodifiers End shift+Home
xdotool type --delay 50 'One'
xdotool key Return
sleep 0.5

# An empty spot right of "→" (its row ends at 356), then a new label there:
# 40 x 40 at (360, 184) on the 4 px grid, left of "次のシート".
read -r x y < <(sheet 360 184)
click "$x" "$y"
# The toolbar's eighth button, "ラベル追加".
click $((8 + 7 * 64 + 30)) 19
# Kind: the third entry, コマンド; then the command list's fifth, 194.
click 875 127
xdotool key Down Return
sleep 0.4
click 875 277
xdotool key Down Down Down Down Down Return
sleep 0.4
# Closing with unsaved changes asks; Cancel keeps the editor open.
read -r x y < <(sheet 300 300)
click "$x" "$y"
xdotool key alt+F4
box=$(timeout 10 xdotool search --sync --limit 1 --name '^scankeys シートエディタ$') ||
  fail "closing with unsaved changes did not ask"
xdotool key --window "$box" Escape
wait_until 10 bash -c '! xdotool search --name "^scankeys シートエディタ$" >/dev/null' || fail "Cancel did not close the box"
xdotool search --name '^\*109\.ini - ' >/dev/null || fail "the editor closed on Cancel, or does not show the sheet as changed"
xdotool key ctrl+s
wait_until 10 bash -c '! cmp -s "$0" "$1"' "$work/original.ini" "$app/109.ini" || fail "Ctrl+S saved nothing"
sleep 0.5

show() { (cd "$app" && wine scankeys-sheet.exe show --json "$1" 2>/dev/null); }
show 109.ini >"$work/saved.json" || true
cp "$work/original.ini" "$app/original.ini"
show original.ini >"$work/original.json" || true
cat >"$work/check.py" <<'EOF'
import json, sys
was = json.load(open(sys.argv[1]))[0]
now = json.load(open(sys.argv[2]))[0]
errors = []
def check(what, ok):
    if not ok: errors.append(what)
check("the saved sheet loads", now["status"] == "loaded")
check("label_num 70", now["label_num"] == 70 and len(now["labels"]) == 70)
old = {l["index"]: l for l in was["labels"]}
new = {l["index"]: l for l in now["labels"]}
for i in range(69):
    a, b = dict(old[i]), dict(new[i])
    if i == 15:
        check("Q moved 40 px right: %d to %d" % (a["left"], b["left"]), b["left"] == a["left"] + 40)
        a.pop("left"); b.pop("left")
    if i == 0:
        check("label0's caption One", b["caption"] == "One")
        a.pop("caption"); b.pop("caption")
        a.pop("speech"); b.pop("speech")  # the caption is what it says
    check("label%d unchanged" % i, a == b)
added = new[69]
# Where it was clicked, to the grid (the click may be a pixel or two off:
# the frame Wine draws is guessed).
place = (added["left"], added["top"], added["width"], added["height"])
check("the new label where it was put: %r" % (place,), abs(place[0] - 360) <= 4 and abs(place[1] - 184) <= 4 and
      place[0] % 4 == 0 and place[1] % 4 == 0 and place[2:] == (40, 40))
print(place[0], place[1])
check("the new label's command 194", added["kind"] == 2 and added["command_code"] == 194)
for key in ("caption", "id", "font", "hi_color", "normal_color"):
    check(key + " unchanged", was[key] == now[key])
for e in errors: print("  " + e, file=sys.stderr)
sys.exit(1 if errors else 0)
EOF
read -r new_x new_y < <(python3 "$work/check.py" "$work/original.json" "$work/saved.json")
[ -n "${new_y:-}" ] || fail "the saved sheet is not the original with exactly those changes"
# In the file, only those lines: the rest byte for byte, Shift_JIS as it was.
lines=$(diff "$work/original.ini" "$app/109.ini" | grep -a '^[<>]' | cut -c3- | LC_ALL=C sed -E 's/=.*//' | LC_ALL=C sort | paste -sd ' ')
[ "$lines" = "label0 label0 label15 label15 label69 label_num label_num" ] ||
  fail "the save changed other lines than those of the edits: $lines"
iconv -f CP932 -t UTF-8 "$app/109.ini" | grep -q '^Caption=109キー' || fail "the saved file is no longer Shift_JIS"
say "the saved sheet: Q moved, label0 renamed, label69 added with command 194, nothing else"
# Saved: closing asks nothing, and the editor ends well.
click "$x" "$y"
xdotool key alt+F4
wait_until 15 bash -c '! kill -0 "$0" 2>/dev/null' "${pids[0]}" || fail "closing the saved sheet did not end the editor"
wait "${pids[0]}"
status=$?
[ "$status" = 0 ] || fail "the editor ended with status $status"

# The panel, three times: with the saved sheet; without the new label
# (label_num 69); and so, with label0 moved off the page as well.
panel_picture() {
  (cd "$app" && exec wine scankeys.exe >"$work/panel.out" 2>&1) &
  local pid=$!
  local window
  window=$(timeout 30 xdotool search --sync --limit 1 --name '^scankeys ver') || fail "the panel did not appear"
  sleep 2
  import -window "$window" "$1" || fail "cannot take a picture of the panel"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  wait_until 20 bash -c '! xdotool search --name "^scankeys ver" >/dev/null' || fail "the panel did not end"
}
# The bounding box of the pixels where two pictures differ: "W H X Y".
differ() {
  convert "$1" "$2" -compose difference -composite -threshold 0 -trim -format '%w %h %[fx:page.x] %[fx:page.y]' info:
}

panel_picture "$work/with.png"
[ -n "${KEEP_PICTURES:-}" ] && mkdir -p "$KEEP_PICTURES" && trap 'cp "$work"/*.png "$KEEP_PICTURES"/; cleanup' EXIT
sed -i -e 's/^label_num=70\r$/label_num=69\r/' "$app/109.ini"
panel_picture "$work/without.png"
sed -i -E -e 's/^(label0=One,1,)2,/\12000,/' "$app/109.ini"
panel_picture "$work/without0.png"
read -r w h x y < <(differ "$work/with.png" "$work/without.png")
read -r w0 h0 x0 y0 < <(differ "$work/without.png" "$work/without0.png")
say "the new label on screen: ${w}x${h} at ($x, $y); label0 at ($x0, $y0)"
[ "$w" = 40 ] && [ "$h" = 40 ] || fail "the panel shows the new label ${w}x${h}, not 40x40"
# label0 ("1") is at (2, 4) in the file.
[ $((x - x0)) = $((new_x - 2)) ] && [ $((y - y0)) = $((new_y - 4)) ] ||
  fail "the panel shows the new label at ($((x - x0 + 2)), $((y - y0 + 4))), not ($new_x, $new_y)"

say "passed in $((SECONDS - started)) s"
exit 0
