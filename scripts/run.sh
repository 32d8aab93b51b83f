#!/usr/bin/env bash
# Sets up, builds scankeys.exe and runs the panel under Wine with the bundled
# sample sheets, from build/app (the settings file the panel writes at close
# stays there between runs). With no DISPLAY, runs it in a virtual display for
# a few seconds and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target scankeys dictionaries

app=build/app
mkdir -p "$app"
cp build/windows/src/scankeys.exe "$app/"
if [ -d samples ]; then
    # Keep a settings file from an earlier run: it holds the window's place.
    cp -n samples/* "$app/" 2>/dev/null || true
fi
# The prediction labels' dictionaries, beside the program as the release has them.
cp build/windows/dictionaries/dictionary-*.txt "$app/"

if [ -n "${DISPLAY:-}" ]; then
    echo "run: starting $app/scankeys.exe on $DISPLAY"
    # No .NET or HTML engine is needed: Wine need not offer to install them.
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    cd "$app" && exec wine scankeys.exe
fi

shot=$PWD/build/screenshot.png
scripts/wine-session.sh bash -c '
    cd "$1"
    wine scankeys.exe &
    sleep 6
    xwd -root -silent | /usr/bin/convert xwd:- png:"$2"
    wineserver -k
' run "$app" "$shot"
echo "run: no display, so the panel ran in a virtual one; screenshot: $shot"
