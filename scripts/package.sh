#!/usr/bin/env bash
# Builds the release: build/scankeys-<version>-win64.zip, holding scankeys.exe,
# scankeys-sheet.exe, scankeys-edit.exe, the sample sheets with their settings, the user guide
# (guide.html and its pictures) and the licence. The version is the one of
# project() in CMakeLists.txt.
#   scripts/package.sh            # sets up, configures and builds what the archive needs
#   scripts/package.sh --built    # takes the archive the windows preset's build made (scripts/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  --built) ;;
  "")
    scripts/setup.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target release_archive
    ;;
  *) echo "usage: $0 [--built]" >&2; exit 2 ;;
esac
version=$(sed -nE 's/^CMAKE_PROJECT_VERSION:[A-Z]+=(.*)$/\1/p' build/windows/CMakeCache.txt)
[ -n "$version" ] || { echo "package: no version in build/windows/CMakeCache.txt" >&2; exit 1; }
archive=scankeys-$version-win64.zip
[ -f "build/windows/$archive" ] || { echo "package: build/windows/$archive was not built" >&2; exit 1; }
cp "build/windows/$archive" "build/$archive"
echo "package: build/$archive"
