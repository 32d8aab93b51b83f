#!/usr/bin/env bash
# The pictures of the user guide (docs/ja/images/*.png): the real panel with
# the sample sheets and the guide's example sheet, run under Wine in a private
# session with a Japanese locale (so that Windows' own texts, the message
# box's among them, are Japanese as on a Japanese Windows), photographed window
# by window; and the pictures scankeys-sheet render makes with the commands
# the guide gives.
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
cmake --build --preset windows --target scankeys scankeys-sheet
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app="$work/app"
mkdir "$app"
cp build/windows/src/scankeys.exe samples/*.ini "$app/"
# Near the top left corner of the screen; F12 as a key switch that acts at
# once, so that scanning runs without a joystick and every press shows at
# once; a slow tick, so that each state stays long enough to photograph. The
# numeric keypad as a fifth start-up sheet, as the tools sheet loads it.
sed -i -E -e 's/^Top=[^\r]*/Top=40/' -e 's/^Left=[^\r]*/Left=40/' -e 's/^Timer=[^\r]*/Timer=4000/' \
  -e 's/^Sheets=[^\r]*/Sheets=5/' \
  -e 's/^(\[global\])(\r?)$/\1\2\nSwitchKey=123\2\nPressAtOnce=1\2/' \
  -e 's/^(DefFile3=tools.ini)(\r?)$/\1\2\nDefFile4=numpad.ini\2/' "$app/scankeys.ini"

# A file the guide shows, marked "<!-- file: NAME -->" before its block of
# text, as Notepad saves it in UTF-8.
guide_file() {
    awk -v mark="<!-- file: $1 -->" '$0 == mark { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { printf "%s\r\n", $0 }' docs/ja/*.md
}

# The example sheet of the chapter on writing sheets, alone on the panel,
# scanning (with a key switch) with a slow tick, so that the photograph finds
# the first tick's highlight, as the samples' pictures do.
example="$work/example"
mkdir "$example"
cp build/windows/src/scankeys.exe "$example/"
printf '%s\r\n' '[global]' 'Top=40' 'Left=40' 'Height=200' 'Sheets=1' 'Timer=4000' 'SwitchKey=123' '[Sheet]' 'DefFile0=family.ini' \
  >"$example/scankeys.ini"
guide_file family.ini >"$example/family.ini"
grep -q '^ID=family' "$example/family.ini" || { echo "guide-images: no example sheet family.ini in docs/ja" >&2; exit 1; }

# The samples with the guide's files, for render as the guide runs it.
sheets="$work/sheets"
mkdir "$sheets"
cp build/windows/tools/scankeys-sheet/scankeys-sheet.exe samples/*.ini "$sheets/"
guide_file family.ini >"$sheets/family.ini"
guide_file 文章.txt >"$sheets/文章.txt"
guide_file かな.txt >"$sheets/かな.txt"
for text in 文章.txt かな.txt; do
    [ -s "$sheets/$text" ] || { echo "guide-images: no example text $text in docs/ja" >&2; exit 1; }
done

# The samples with no switch named, as at a first start: the panel asks for
# one; and the phrase sheet alone, F12 acting at once, to show a said phrase.
learn="$work/learn"
mkdir "$learn"
cp build/windows/src/scankeys.exe samples/*.ini "$learn/"
sed -i -E -e 's/^Top=[^\r]*/Top=40/' -e 's/^Left=[^\r]*/Left=40/' -e 's/^Timer=[^\r]*/Timer=4000/' "$learn/scankeys.ini"
phrases="$work/phrases"
mkdir "$phrases"
cp build/windows/src/scankeys.exe samples/phrases.ini "$phrases/"
printf '%s\r\n' '[global]' 'Top=40' 'Left=40' 'Sheets=1' 'Timer=4000' 'SwitchKey=123' 'PressAtOnce=1' 'FirstWait=1' \
  '[Sheet]' 'DefFile0=phrases.ini' >"$phrases/scankeys.ini"

# A second folder whose sheet has a mistake, for the message box.
broken="$work/broken"
mkdir "$broken"
cp build/windows/src/scankeys.exe "$broken/"
printf '%s\r\n' '[global]' 'Top=40' 'Left=40' 'Sheets=1' '[Sheet]' 'DefFile0=family.ini' >"$broken/scankeys.ini"
printf '%s\r\n' '[def]' 'ID=family' 'label_num=2' '[labels]' 'label0=yes,1,2,4,118,40,0,1,0x59' \
  'label1=no,1,122,4,1l8,40,0,1,0x4E' >"$broken/family.ini"

LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 scripts/wine-session.sh bash -c '
    set -euo pipefail
    app=$1 broken=$2 out=$3 example=$4 sheets=$5 learn=$6 phrases=$7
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
    sleep 14  # the third tick (one every 4 s): the か row is highlighted
    shot "$window" panel
    shot "$window" panel-scan-groups
    press  # into the group: its first label is highlighted
    shot "$window" panel-scan-items
    press  # the label is chosen: the bar is full
    shot "$window" panel-scan-chosen
    sleep 9  # the dwell runs out: back to the groups
    # The other sheets, by their tabs.
    for tab in "86 109" "140 mouse" "194 tools" "250 numpad"; do
        set -- $tab
        xdotool mousemove --window "$window" "$1" 57 click 1
        sleep 1
        shot "$window" "panel-$2"
    done
    gone() { while xdotool search --name "^scankeys ver" >/dev/null 2>&1; do sleep 0.2; done; }
    wine taskkill /im scankeys.exe >/dev/null 2>&1 || true
    gone

    # A first start: the panel asks for the switch; two presses of F12 make
    # it the switch, and the status panel names it.
    cd "$learn"
    wine scankeys.exe &
    window=$(timeout 30 xdotool search --sync --limit 1 --name "^scankeys ver")
    sleep 3
    shot "$window" panel-learn-switch
    press
    press
    sleep 5
    shot "$window" panel-switch-named
    wine taskkill /im scankeys.exe >/dev/null 2>&1 || true
    gone

    # A phrase said: the first row shows at the first tick (4 s); a press
    # enters it, its first label rests a tick, the next tick comes to 吸引;
    # two presses choose and say it.
    cd "$phrases"
    wine scankeys.exe &
    window=$(timeout 30 xdotool search --sync --limit 1 --name "^scankeys ver")
    sleep 5
    press
    sleep 8.5
    press
    press
    shot "$window" panel-shown-phrase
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
    # The box would wait for its OK for ever.
    wine taskkill /f /im scankeys.exe >/dev/null 2>&1 || true
    wineserver -w || true

    # The commands of the chapter on writing sheets.
    cd "$sheets"
    wine scankeys-sheet.exe render --app-dir . family.ini --out family.png
    wine scankeys-sheet.exe render --app-dir . 109.ini --out 109-heat.png --heat 文章.txt
    wine scankeys-sheet.exe render --app-dir . kana.ini --out kana-heat.png --heat かな.txt
    cp family.png "$out/render-family.png"
    cp 109-heat.png "$out/render-109-heat.png"
    cp kana-heat.png "$out/render-kana-heat.png"
    echo "guide-images: $out/render-family.png $out/render-109-heat.png $out/render-kana-heat.png"
' guide-images "$app" "$broken" "$out" "$example" "$sheets" "$learn" "$phrases"
