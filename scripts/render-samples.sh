#!/usr/bin/env bash
# Pictures of the sample sheets for the README, as the panel paints them
# (scankeys-sheet.exe render under Wine), and a heat picture of the 109-key
# sheet for the GNU GPL typed in lower case.
#   scripts/render-samples.sh [OUT_DIR]     (default: docs/images)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/images}")
licence=/usr/share/common-licenses/GPL-3

scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target scankeys-sheet

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build/windows/tools/scankeys-sheet/scankeys-sheet.exe samples/*.ini "$work/"
tr 'A-Z' 'a-z' <"$licence" >"$work/gpl.txt"
mkdir -p "$out"

scripts/wine-session.sh bash -c '
    set -e
    cd "$1"
    for sheet in kana 109 mouse tools numpad phrases; do
        wine scankeys-sheet.exe render --app-dir . "$sheet.ini" --out "sheet-$sheet.png"
    done
    wine scankeys-sheet.exe render --app-dir . 109.ini --out sheet-109-heat.png --heat gpl.txt
' render "$work"
cp "$work"/sheet-*.png "$out/"
echo "render-samples: pictures in $out"
