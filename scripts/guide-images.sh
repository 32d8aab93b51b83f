#!/usr/bin/env bash
# The pictures of the user guide (docs/ja/images/panel*.png): the real panel
# with the sample sheets, run under Wine in a private session with a Japanese
# locale (so that Windows' own texts, the message box's among them, are
# Japanese as on a Japanese Windows), and photographed window by window.
#   scripts/guide-images.sh [OUT_DIR]      (default: docs/ja/images)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/ja/images}")

scripts/setup.sh
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    if [ "$(id -u)" -eq 0 ]; then
        echo "guide-images: making the locale ja_JP.UTF-8"
        sed -i -E 's/^# *(ja_JP.UTF-8 UTF-8)/\1/' /etc/locale.gen
        grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
        locale-gen >/dev/null
    else
        echo "guide-images: no locale ja_JP.UTF-8 (run as root once, or locale-gen it)" >&2
        exit 1
    fi
fi
cmake --preset windows >/dev/null
cmake --build --preset windows --target scankeys
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app="$work/app"
mkdir "$app"
cp build/windows/src/scankeys.exe samples/*.ini "$app/"
# Near the top left corner of the screen; F12 as a key switch that acts at
# once, so that scanning runs without a joystick and every press shows at
# once; a slow tick, so that each state stays long enough to photograph. The
# numeric keypad as a fourth start-up sheet, as the tools sheet loads it.
sed -i -E -e 's/^Top=[^\r]*/Top=40/' -e 's/^Left=[^\r]*/Left=40/' -e 's/^Timer=[^\r]*/Timer=4000/' \
  -e 's/^Sheets=[^\r]*/Sheets=4/' \
  -e 's/^(\[global\])(\r?)$/\1\2\nSwitchKey=123\2\nPressAtOnce=1\2/' \
  -e 's/^(DefFile2=tools.ini)(\r?)$/\1\2\nDefFile3=numpad.ini\2/' "$app/scankeys.ini"

# The example sheet of the chapter on writing sheets, as the guide writes it
# (its first block of text), alone on the panel.
example="$work/example"
mkdir "$example"
cp build/windows/src/scankeys.exe "$example/"
printf '%s\r\n' '[global]' 'Top=40' 'Left=40' 'Height=200' 'Sheets=1' '[Sheet]' 'DefFile0=family.ini' >"$example/scankeys.ini"
awk '/^```/ { if (inside) exit; inside = 1; next } inside { printf "%s\r\n", $0 }' docs/ja/07-sheets.md >"$example/family.ini"
grep -q '^ID=family' "$example/family.ini" || { echo "guide-images: no example sheet in docs/ja/07-sheets.md" >&2; exit 1; }

# A second folder whose sheet has a mistake, for the message box.
broken="$work/broken"
mkdir "$broken"
cp build/windows/src/scankeys.exe "$broken/"
printf '%s\r\n' '[global]' 'Top=40' 'Left=40' 'Sheets=1' '[Sheet]' 'DefFile0=family.ini' >"$broken/scankeys.ini"
printf '%s\r\n' '[def]' 'ID=family' 'label_num=2' '[labels]' 'label0=yes,1,2,4,118,40,0,1,0x59' \
  'label1=no,1,122,4,1l8,40,0,1,0x4E' >"$broken/family.ini"

LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 scripts/wine-session.sh bash -c '
    set -euo pipefail
    app=$1 broken=$2 out=$3 example=$4
    shot() { import -window "$1" "$out/$2.png"; echo "guide-images: $out/$2.png"; }
    press() { xdotool keydown F12; sleep 0.1; xdotool keyup F12; sleep 0.8; }

    # The switch key reaches Wine only through a window with the X focus;
    # the panel never takes the focus, so a Notepad has it.
    wine notepad &
    notepad=$(timeout 30 xdotool search --sync --onlyvisible --limit 1 --class notepad)
    xdotool windowmove "$notepad" 600 500 windowfocus --sync "$notepad"
    cd "$app"
    wine scankeys.exe &
    window=$(timeout 30 xdotool search --sync --limit 1 --name "^scankeys ver")
    sleep 5  # the first tick: a group is highlighted
    shot "$window" panel
    shot "$window" panel-scan-groups
    press  # into the group: its first label is highlighted
    shot "$window" panel-scan-items
    press  # the label is chosen: the bar is full
    shot "$window" panel-scan-chosen
    sleep 9  # the dwell runs out: back to the groups
    # The other sheets, by their tabs.
    for tab in "88 mouse" "140 tools" "190 numpad"; do
        set -- $tab
        xdotool mousemove --window "$window" "$1" 57 click 1
        sleep 1
        shot "$window" "panel-$2"
    done
    wine taskkill /im scankeys.exe >/dev/null 2>&1 || true
    wine taskkill /im notepad.exe >/dev/null 2>&1 || true
    wineserver -w || true

    cd "$example"
    wine scankeys.exe &
    window=$(timeout 30 xdotool search --sync --limit 1 --name "^scankeys ver")
    sleep 5
    shot "$window" panel-example
    wine taskkill /im scankeys.exe >/dev/null 2>&1 || true
    wineserver -w || true

    cd "$broken"
    wine scankeys.exe &
    box=$(timeout 30 xdotool search --sync --limit 1 --name "^scankeys$")
    sleep 1
    shot "$box" panel-error
' guide-images "$app" "$broken" "$out" "$example"
