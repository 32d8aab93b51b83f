#!/usr/bin/env bash
# Runs one command inside a private Windows session: its own Xvfb display and
# a throw-away Wine prefix, both removed afterwards whatever happens. Every
# further prefix the command makes with make_wine_prefix (wine-prefix.sh) is
# a copy of the session's.
#   scripts/wine-session.sh COMMAND [ARGS...]
# Exits with the command's status (1 when the session cannot be set up).
set -u

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

say() { echo "wine-session: $*" >&2; }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

work=$(mktemp -d "${TMPDIR:-/tmp}/scankeys-wine.XXXXXX") || { say "mktemp failed"; exit 1; }
xvfb_pid=""
command_group=""

teardown() {
  local status=$?
  trap - EXIT INT TERM
  local started
  started=$(now)
  # The command and anything it left running in the background.
  if [ -n "$command_group" ]; then
    kill -TERM -- "-$command_group" 2>/dev/null
    wait "$command_group" 2>/dev/null
  fi
  # wineserver -k ends every Wine process of a prefix, then its server.
  local prefix
  for prefix in "$work/template" "$work/prefix"; do
    if [ -d "$prefix" ]; then
      WINEPREFIX=$prefix timeout 20 wineserver -k 2>/dev/null
      WINEPREFIX=$prefix timeout 20 wineserver -w 2>/dev/null
    fi
  done
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
  say "teardown $(elapsed "$started") s"
  exit "$status"
}
trap teardown EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

setup_started=$(now)

# The display number comes back on fd 3 once Xvfb accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
display=$(head -n 1 "$work/display" 2>/dev/null)
if ! [[ "$display" =~ ^[0-9]+$ ]]; then
  say "Xvfb did not start:"
  cat "$work/xvfb.log" >&2
  exit 1
fi

export DISPLAY=":$display"
unset WAYLAND_DISPLAY
# shellcheck source=scripts/wine-prefix.sh
. "$(dirname "$0")/wine-prefix.sh"

# The one prefix this session boots, kept as it was made: the command's own
# prefix, and any it makes (another user's, another density), are copies.
template="$work/template"
make_wine_prefix "$template" || exit 1
# Everything on disk: the server writes the registry as it ends (-k fails
# when it has ended already).
timeout 60 env WINEPREFIX="$template" wineserver -k 2>/dev/null
if ! timeout 60 env WINEPREFIX="$template" wineserver -w; then
  say "the prefix's wineserver did not end"
  exit 1
fi
export SCANKEYS_WINE_TEMPLATE=$template
export WINEPREFIX="$work/prefix"
make_wine_prefix "$WINEPREFIX" || exit 1
say "setup $(elapsed "$setup_started") s (display $DISPLAY)"

# In the background so that a signal to this script is handled at once, in a
# session of its own so that teardown can end all it started; the explicit
# redirection keeps the caller's standard input.
run_started=$(now)
setsid "$@" <&0 &
command_group=$!
wait "$command_group"
status=$?
say "command $(elapsed "$run_started") s, status $status"
exit "$status"
