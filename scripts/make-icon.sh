#!/usr/bin/env bash
# Draws the program's icon, resources/scankeys.ico: a panel of six keys with
# the top row highlighted, as a scan shows a group. Run it after changing the
# drawing; the icon is kept in the repository, so builds need no ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# /usr/bin/convert: another "convert" may come first on the path.
/usr/bin/convert -size 256x256 xc:none \
  -fill '#23395d' -draw 'roundrectangle 16,40 239,215 28,28' \
  -fill '#ffd24a' \
  -draw 'roundrectangle 28,56 83,119 10,10' \
  -draw 'roundrectangle 100,56 155,119 10,10' \
  -draw 'roundrectangle 172,56 227,119 10,10' \
  -fill '#ffffff' \
  -draw 'roundrectangle 28,136 83,199 10,10' \
  -draw 'roundrectangle 100,136 155,199 10,10' \
  -draw 'roundrectangle 172,136 227,199 10,10' \
  -depth 8 "$work/icon.png"
/usr/bin/convert "$work/icon.png" -depth 8 -define png:color-type=6 -define icon:auto-resize=256,64,48,32,24,16 resources/scankeys.ico
echo "make-icon: wrote resources/scankeys.ico"
