#!/usr/bin/env bash
# Runs a test binary as an unprivileged user, and fails if any test skips or
# none ran: root writes read-only files anyway (natively and under Wine), so
# a refused write can only be seen by another user, as whom every test must
# run. Without root, runs the binary as it is.
#   tests/run_as_non_root.sh [--wine] [--exe SCANKEYS_EXE] BINARY [GTEST ARGS...]
# --wine: a Windows test binary, run under Wine; as root, in a Wine prefix of
#   the user's own, on the caller's display if there is one.
# --exe: the program the tests start, named to them in SCANKEYS_E2E_EXE (as
#   root, a copy beside the binary: the build tree may be out of the user's
#   reach).
set -uo pipefail
say() { echo "run_as_non_root: $*" >&2; }
wine=()
exe=""
while [ $# -gt 0 ]; do
  case $1 in
    --wine) wine=(wine); shift ;;
    --exe) exe=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [--wine] [--exe SCANKEYS_EXE] BINARY [GTEST ARGS...]" >&2
  exit 2
fi
binary=$1
shift
if [ ${#wine[@]} -gt 0 ]; then
  # shellcheck source=scripts/wine-prefix.sh
  . "$(dirname "$0")/../scripts/wine-prefix.sh"
fi

if [ "$(id -u)" -ne 0 ]; then
  # Already unprivileged: the caller's prefix will do.
  run() { SCANKEYS_E2E_EXE=$exe timeout 240 "${wine[@]}" "$binary" "$@"; }
else
  dir=$(mktemp -d) || exit 1
  # "nobody" exists on every Debian system.
  as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups \
      env HOME="$dir" TMPDIR="$dir/tmp" WINEPREFIX="$dir/prefix" USER=nobody "$@"
  }
  cleanup() {
    if [ ${#wine[@]} -gt 0 ] && [ -d "$dir/prefix" ]; then
      as_nobody timeout 20 wineserver -k 2>/dev/null
      as_nobody timeout 20 wineserver -w 2>/dev/null
    fi
    rm -rf "$dir"
  }
  trap cleanup EXIT
  trap 'exit 143' TERM
  chmod 755 "$dir"
  mkdir "$dir/tmp" || exit 1
  cp "$binary" ${exe:+"$exe"} "$dir/" || exit 1
  chown -R 65534:65534 "$dir" || exit 1
  cd "$dir" || exit 1
  if [ ${#wine[@]} -gt 0 ]; then
    make_wine_prefix "$dir/prefix" as_nobody || exit 1
  fi
  copied_exe=${exe:+$dir/$(basename "$exe")}
  run() { as_nobody SCANKEYS_E2E_EXE="$copied_exe" timeout 240 "${wine[@]}" "./$(basename "$binary")" "$@"; }
fi

output=$(run "$@" 2>&1)
status=$?
echo "$output"
if [ "$status" -eq 0 ] && grep -q '^\[  SKIPPED \]' <<<"$output"; then
  say "a test skipped; as this user it must run"
  status=1
fi
if [ "$status" -eq 0 ] && ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' <<<"$output"; then
  say "no test ran"
  status=1
fi
exit "$status"
