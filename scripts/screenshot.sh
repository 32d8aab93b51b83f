#!/usr/bin/env bash
# A picture of the panel with the sample sheets at a screen density of DPI
# dots per inch, taken in a private session (its own Xvfb and Wine prefix,
# the density set in the prefix as Windows' display scaling would).
#   scripts/screenshot.sh [DPI [OUT.png]]     (defaults: 96, build/panel-DPIdpi.png)
set -euo pipefail
cd "$(dirname "$0")/.."
dpi=${1:-96}
out=$(realpath -m "${2:-build/panel-${dpi}dpi.png}")
[[ "$dpi" =~ ^[0-9]+$ ]] || { echo "usage: $0 [DPI [OUT.png]]" >&2; exit 2; }

scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target scankeys

app=$(mktemp -d)
trap 'rm -rf "$app"' EXIT
cp build/windows/src/scankeys.exe samples/*.ini "$app/"
# Near the top left corner, so that the whole window is on the screen; F24
# as a key switch, so that scanning runs (and shows) without a joystick.
sed -i -E -e 's/^Top=[^\r]*/Top=40/' -e 's/^Left=[^\r]*/Left=40/' \
  -e 's/^(\[global\])(\r?)$/\1\2\nSwitchKey=135\2/' "$app/scankeys.ini"
mkdir -p "$(dirname "$out")"

scripts/wine-session.sh bash -c '
    set -e
    wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$2" /f >/dev/null
    cd "$1"
    wine scankeys.exe &
    window=$(timeout 30 xdotool search --sync --limit 1 --name "^scankeys ver")
    sleep 4  # a few ticks: one group is highlighted
    import -window "$window" "$3"
' screenshot "$app" "$dpi" "$out"
echo "screenshot: $out"
