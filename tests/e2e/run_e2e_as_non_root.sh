#!/usr/bin/env bash
# Runs the end-to-end test binary under Wine as the unprivileged user
# "nobody", in a Wine prefix of its own on the caller's display, and fails if
# any test skips or none ran: root writes read-only files anyway, so a
# refused write can only be seen by another user.
#   tests/e2e/run_e2e_as_non_root.sh BINARY SCANKEYS_EXE [GTEST ARGS...]
set -uo pipefail
binary=$1
exe=$2
shift 2
say() { echo "run_e2e_as_non_root: $*" >&2; }

if [ -z "${DISPLAY:-}" ]; then
  say "no DISPLAY: run it inside scripts/wine-session.sh"
  exit 1
fi
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="

if [ "$(id -u)" -ne 0 ]; then
  # Already unprivileged: the caller's prefix will do.
  run() { SCANKEYS_E2E_EXE=$exe timeout 240 wine "$binary" "$@"; }
else
  dir=$(mktemp -d) || exit 1
  # Everything Wine of this user starts, ended by its own wineserver.
  as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups \
      env HOME="$dir" TMPDIR="$dir/tmp" WINEPREFIX="$dir/prefix" USER=nobody "$@"
  }
  cleanup() {
    as_nobody timeout 20 wineserver -k 2>/dev/null
    as_nobody timeout 20 wineserver -w 2>/dev/null
    rm -rf "$dir"
  }
  trap cleanup EXIT
  chmod 755 "$dir"
  mkdir "$dir/prefix" "$dir/tmp"
  # Copies both: the build tree may be out of this user's reach.
  cp "$binary" "$exe" "$dir/"
  chown -R 65534:65534 "$dir"
  cd "$dir" || exit 1
  if ! as_nobody timeout 120 wine wineboot --init >"$dir/tmp/wineboot.log" 2>&1 || ! as_nobody timeout 60 wineserver -w; then
    say "wineboot as nobody failed:"
    cat "$dir/tmp/wineboot.log" >&2
    exit 1
  fi
  # As in the session: unmanaged windows close at once; caption glyphs.
  as_nobody timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || {
    say "could not set unmanaged windows"
    exit 1
  }
  as_nobody cp /usr/share/wine/fonts/marlett.ttf "$dir/prefix/drive_c/windows/Fonts/"
  run() {
    as_nobody SCANKEYS_E2E_EXE="$dir/$(basename "$exe")" timeout 240 wine "./$(basename "$binary")" "$@"
  }
fi

output=$(run "$@" 2>&1)
status=$?
echo "$output"
if [ "$status" -eq 0 ] && grep -q '^\[  SKIPPED \]' <<<"$output"; then
  say "a test skipped; as this user it must run"
  status=1
fi
if [ "$status" -eq 0 ] && ! grep -q '^\[  PASSED  \] [1-9]' <<<"$output"; then
  say "no test ran"
  status=1
fi
exit "$status"
