#!/usr/bin/env bash
# Runs a test binary as an unprivileged user: root ignores read-only bits, so
# refused writes can only be seen by another user. Without root, runs as is.
#   tests/run_as_non_root.sh BINARY [ARGS...]
set -euo pipefail
binary=$1
shift
if [ "$(id -u)" -ne 0 ]; then exec "$binary" "$@"; fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$binary" "$dir/"
chmod 1777 "$dir"
cd "$dir"
# "nobody" exists on every Debian system.
setpriv --reuid=65534 --regid=65534 --clear-groups env TMPDIR="$dir" "./$(basename "$binary")" "$@"
