#!/usr/bin/env bash
# A picture of the sheet editor with a sample sheet open (default 109.ini) at
# a screen density of DPI dots per inch, taken in a private session (its own
# Xvfb and Wine prefix, the density set in the prefix as Windows' display
# scaling would). The first label is selected, so that the property pane shows.
#   scripts/editor-screenshot.sh [SHEET [DPI [OUT.png]]]   (defaults: 109.ini, 96, build/editor-DPIdpi.png)
set -euo pipefail
cd "$(dirname "$0")/.."
sheet=${1:-109.ini}
dpi=${2:-96}
out=$(realpath -m "${3:-build/editor-${dpi}dpi.png}")
[[ "$dpi" =~ ^[0-9]+$ ]] || { echo "usage: $0 [SHEET [DPI [OUT.png]]]" >&2; exit 2; }

scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target scankeys-edit

app=$(mktemp -d)
trap 'rm -rf "$app"' EXIT
cp build/windows/tools/scankeys-edit/scankeys-edit.exe samples/*.ini "$app/"
mkdir -p "$(dirname "$out")"

scripts/wine-session.sh bash -c '
    set -e
    wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$2" /f >/dev/null
    cd "$1"
    wine scankeys-edit.exe "$4" &
    window=$(timeout 30 xdotool search --sync --limit 1 --name "^$4 - ")
    sleep 2
    # The sheet starts 40 px below and 8 px right of the client area, the
    # first label 4 px into it.
    scale=$(( $2 * 100 / 96 ))
    xdotool mousemove --window "$window" $(( (8 + 10) * scale / 100 )) $(( (40 + 10) * scale / 100 + 30 )) click 1
    sleep 1
    import -window "$window" "$3"
' editor-screenshot "$app" "$dpi" "$out" "$sheet"
echo "editor-screenshot: $out"
