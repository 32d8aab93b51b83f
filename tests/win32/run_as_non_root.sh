#!/usr/bin/env bash
# Runs the Windows test binary under Wine as an unprivileged user, and fails
# if any test skips or none ran: Wine run by root opens read-only files for writing, so
# refused writes can only be seen by another user, in a prefix of its own.
#   tests/win32/run_as_non_root.sh BINARY [GTEST ARGS...]
set -uo pipefail
binary=$1
shift
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="

if [ "$(id -u)" -ne 0 ]; then
  run() { wine "$binary" "$@"; }
else
  dir=$(mktemp -d) || exit 1
  # "nobody" exists on every Debian system; it needs no display for files.
  as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups \
      env -u DISPLAY HOME="$dir" TMPDIR="$dir/tmp" WINEPREFIX="$dir/prefix" "$@"
  }
  cleanup() {
    as_nobody wineserver -k 2>/dev/null
    as_nobody wineserver -w 2>/dev/null
    rm -rf "$dir"
  }
  trap cleanup EXIT
  chmod 755 "$dir"
  mkdir "$dir/prefix" "$dir/tmp"
  cp "$binary" "$dir/"
  chown -R 65534:65534 "$dir"
  cd "$dir" || exit 1
  run() { as_nobody timeout 300 wine "./$(basename "$binary")" "$@"; }
fi

output=$(run "$@" 2>&1)
status=$?
echo "$output"
if [ "$status" -eq 0 ] && grep -q '^\[  SKIPPED \]' <<<"$output"; then
  echo "run_as_non_root: a test skipped; as this user it must run" >&2
  status=1
fi
if [ "$status" -eq 0 ] && ! grep -q '^\[  PASSED  \] [1-9]' <<<"$output"; then
  echo "run_as_non_root: no test ran" >&2
  status=1
fi
exit "$status"
