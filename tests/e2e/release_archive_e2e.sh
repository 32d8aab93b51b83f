#!/usr/bin/env bash
# The release archive as a user gets it: exactly the files it should hold, as
# the build made them, and the programs in it working from the folder it is
# unpacked into (named as a Japanese user might name it).
#   tests/e2e/release_archive_e2e.sh ARCHIVE SAMPLES_DIR LICENSE SCANKEYS_EXE SHEET_EXE EDIT_EXE RELEASE_TESTS_EXE
# Needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh.
set -uo pipefail

if [ $# -ne 7 ]; then
  echo "usage: $0 ARCHIVE SAMPLES_DIR LICENSE SCANKEYS_EXE SHEET_EXE EDIT_EXE RELEASE_TESTS_EXE" >&2
  exit 2
fi
archive=$1
samples=$2
licence=$3
scankeys_exe=$4
sheet_exe=$5
edit_exe=$6
release_tests=$7

say() { echo "release_archive_e2e: $*" >&2; }
fail() {
  say "FAIL: $*"
  exit 1
}

work=""
trap '[ -n "$work" ] && rm -rf "$work"' EXIT

if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  fail "needs DISPLAY and WINEPREFIX: run it inside scripts/wine-session.sh"
fi
[ -f "$archive" ] || fail "no archive $archive"
command -v unzip >/dev/null || fail "unzip is missing"

# The file list: the three programs, the samples, the licence, the word
# dictionaries with their sources' licences, the guide and
# exactly the pictures the guide shows.
listed=$(unzip -Z1 "$archive" | grep -v '/$' | sort) || fail "cannot list $archive"
pictures=$(unzip -p "$archive" guide.html | grep -o 'src="guide/[^"]*"' | sed -E 's/^src="(.*)"$/\1/' | sort -u)
[ -n "$pictures" ] || fail "the guide shows no picture"
expected=$({
  echo scankeys.exe
  echo scankeys-sheet.exe
  echo scankeys-edit.exe
  echo LICENSE.txt
  for language in en ja; do echo dictionary-$language.txt; echo dictionary-$language-LICENSE.txt; done
  echo guide.html
  echo "$pictures"
  for sample in "$samples"/*.ini; do basename "$sample"; done
} | sort)
if [ "$listed" != "$expected" ]; then
  say "the archive holds:"
  echo "$listed" | sed 's/^/  /' >&2
  diff <(echo "$expected") <(echo "$listed") >&2
  fail "the archive's files are not exactly the release's"
fi
say "files: $(echo "$listed" | wc -l), of them $(echo "$pictures" | wc -l) pictures of the guide"

work=$(mktemp -d) || fail "mktemp"
folder="$work/ダウンロード 展開/$(basename "$archive" .zip)"
mkdir -p "$folder" || fail "mkdir"
unzip -q "$archive" -d "$folder" || fail "cannot unpack $archive"

# What the build made, unchanged.
cmp -s "$scankeys_exe" "$folder/scankeys.exe" || fail "scankeys.exe is not the one the build made"
cmp -s "$sheet_exe" "$folder/scankeys-sheet.exe" || fail "scankeys-sheet.exe is not the one the build made"
cmp -s "$edit_exe" "$folder/scankeys-edit.exe" || fail "scankeys-edit.exe is not the one the build made"
cmp -s "$licence" "$folder/LICENSE.txt" || fail "LICENSE.txt is not the licence"
for sample in "$samples"/*.ini; do
  cmp -s "$sample" "$folder/$(basename "$sample")" || fail "$(basename "$sample") is not the sample"
done
for language in en ja; do
  [ "$(head -n1 "$folder/dictionary-$language.txt")" = "scankeys-dictionary 1 $language" ] ||
    fail "dictionary-$language.txt is not a dictionary"
  [ "$(wc -l <"$folder/dictionary-$language.txt")" -gt 50000 ] || fail "dictionary-$language.txt is too short"
  [ -s "$folder/dictionary-$language-LICENSE.txt" ] || fail "dictionary-$language-LICENSE.txt is empty"
done
grep -q '<meta charset="utf-8">' "$folder/guide.html" || fail "the guide does not say its encoding"

windows_folder=$(winepath -w "$folder") || fail "winepath"

# The sheet tool from the archive checks the folder as the panel starts from it.
out=$(cd "$work" && wine "$folder/scankeys-sheet.exe" check --app-dir "$windows_folder" 2>&1)
status=$?
echo "$out" | sed 's/^/  check: /' >&2
[ "$status" -eq 0 ] || fail "scankeys-sheet check --app-dir exited with $status"
echo "$out" | grep -q 'scankeys.ini: read as written' || fail "check did not read the settings as written"
[ "$(echo "$out" | grep -c ': loaded "')" -eq 4 ] || fail "check did not load the four start-up sheets"

# The panel from the archive, started from its folder.
SCANKEYS_RELEASE_DIR="$windows_folder" wine "$release_tests" || fail "the panel from the archive"
say "ok"
