# Sourced by every script that runs the Windows programs: Wine's settings,
# and make_wine_prefix, which makes a prefix as the program and its tests
# need it. Within a session of scripts/wine-session.sh every prefix after
# the session's first is a copy of that one (SCANKEYS_WINE_TEMPLATE), made in
# a second or two instead of a wineboot's ten.

export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="

# make_wine_prefix PREFIX [RUN...]: RUN runs a command as the prefix's owner
# with WINEPREFIX set to PREFIX (default: the caller, as they are). Returns
# non-zero, having said why, when the prefix cannot be made.
make_wine_prefix() {
  local prefix=$1
  shift
  local run=("$@")
  [ ${#run[@]} -gt 0 ] || run=(env "WINEPREFIX=$prefix")
  if [ -n "${SCANKEYS_WINE_TEMPLATE:-}" ]; then
    local owner
    owner=$("${run[@]}" sh -c 'echo "$(id -u):$(id -g)"') || return 1
    mkdir -p "$prefix" && cp -a "$SCANKEYS_WINE_TEMPLATE/." "$prefix/" || {
      echo "wine-prefix: cannot copy $SCANKEYS_WINE_TEMPLATE" >&2
      return 1
    }
    # Wine refuses a prefix that is not its user's own.
    if [ "$owner" != "$(id -u):$(id -g)" ]; then chown -R "$owner" "$prefix" || return 1; fi
    return 0
  fi
  local log
  log=$(mktemp) || return 1
  if ! "${run[@]}" timeout 120 wine wineboot --init >"$log" 2>&1 || ! "${run[@]}" timeout 60 wineserver -w; then
    echo "wine-prefix: wineboot failed or timed out:" >&2
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  # Without a window manager every window close waits ~2 s; unmanaged
  # windows also get X focus from Wine, so synthesised keys reach them.
  if ! "${run[@]}" timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >"$log" 2>&1; then
    echo "wine-prefix: could not set the X11 driver to unmanaged windows:" >&2
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
  # The glyphs of the caption buttons.
  "${run[@]}" cp /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"
}
