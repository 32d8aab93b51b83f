#!/usr/bin/env bash
# The real panel at 96 and at 144 DPI: the measuring test runs once in the
# caller's Wine prefix (96 DPI, as every other test sees it) and leaves its
# figures, then once in a prefix of its own whose display is set to 144 DPI
# (LogPixels, as Windows' 150 % scaling), where every size must be 1.5 times
# its figure at 96; and once more in the caller's prefix with Zoom=150, where
# every size must be 1.5 times its figure too. The caller's prefix is never
# changed.
#   tests/e2e/high_dpi_e2e.sh TEST_EXE
# Needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh.
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 TEST_EXE" >&2
  exit 2
fi
test_exe=$1
say() { echo "high_dpi_e2e: $*" >&2; }

if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  say "needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh"
  exit 1
fi
# shellcheck source=scripts/wine-prefix.sh
. "$(dirname "$0")/../../scripts/wine-prefix.sh"

work=$(mktemp -d) || exit 1
own_prefix="$work/prefix"
cleanup() {
  if [ -d "$own_prefix" ]; then
    WINEPREFIX=$own_prefix timeout 20 wineserver -k 2>/dev/null
    WINEPREFIX=$own_prefix timeout 20 wineserver -w 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# A time-out's signal still ends the prefix's server and removes the prefix.
trap 'exit 143' TERM
trap 'exit 130' INT

at96="$work/at96.txt"
baseline=$(winepath -w "$at96") || { say "winepath failed"; exit 1; }

say "at 96 DPI, in the session's prefix"
SCANKEYS_DPI_RECORD=$baseline timeout 240 wine "$test_exe" || exit 1
[ -s "$at96" ] || { say "the run at 96 DPI left no figures"; exit 1; }
grep -qx 'dpi 96' "$at96" || { say "the session's prefix is not at 96 DPI:"; cat "$at96" >&2; exit 1; }

say "at 96 DPI with Zoom=150, in the session's prefix"
SCANKEYS_DPI_ZOOM=150 SCANKEYS_DPI_BASELINE=$baseline timeout 240 wine "$test_exe" || exit 1

say "at 144 DPI, in a prefix of its own"
export WINEPREFIX=$own_prefix
make_wine_prefix "$own_prefix" || exit 1
timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
  { say "could not set the prefix to 144 DPI"; exit 1; }
baseline=$(winepath -w "$at96") || exit 1
SCANKEYS_DPI_BASELINE=$baseline timeout 240 wine "$test_exe"
