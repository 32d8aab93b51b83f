#!/usr/bin/env bash
# Runs a test binary as an unprivileged user: root ignores read-only bits, so
# refused writes can only be seen by another user. Without root, runs as is.
# Fails when a test skips or when no test ran: as this user every one must run.
#   tests/run_as_non_root.sh BINARY [ARGS...]
set -uo pipefail
binary=$1
shift
dir=""
trap '[ -n "$dir" ] && rm -rf "$dir"' EXIT
if [ "$(id -u)" -ne 0 ]; then
  run() { "$binary" "$@"; }
else
  dir=$(mktemp -d) || exit 1
  cp "$binary" "$dir/" || exit 1
  chmod 1777 "$dir"
  cd "$dir" || exit 1
  # "nobody" exists on every Debian system.
  run() { setpriv --reuid=65534 --regid=65534 --clear-groups env TMPDIR="$dir" "./$(basename "$binary")" "$@"; }
fi

output=$(run "$@" 2>&1)
status=$?
echo "$output"
if [ "$status" -eq 0 ] && grep -q '^\[  SKIPPED \]' <<<"$output"; then
  echo "run_as_non_root: a test skipped; as this user it must run" >&2
  status=1
fi
if [ "$status" -eq 0 ] && ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' <<<"$output"; then
  echo "run_as_non_root: no test ran" >&2
  status=1
fi
exit "$status"
