#!/usr/bin/env bash
# Sets up, builds and runs every test: the native unit tests, the same with
# AddressSanitizer and UndefinedBehaviorSanitizer, short fuzzing runs, the
# release archive, and the Windows tests under Wine in a private Xvfb.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1

log=$(mktemp)
trap 'rm -f "$log"' EXIT
passed=0
skipped=0
failed=0

# Runs ctest on a preset and adds its counts to the totals. A test that skips
# itself (one that only a user other than root can run, say) counts as
# skipped, not passed; its non-root run is a test of its own.
run_ctest() {
    local preset=$1
    shift
    echo "== tests: $preset"
    "$@" ctest --preset "$preset" 2>&1 | tee "$log"
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -z "$line" ]; then
        echo "== $preset: ctest reported no result"
        failed=$((failed + 1))
        return
    fi
    local bad total skips
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
    skips=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log")
    passed=$((passed + total - bad - skips))
    skipped=$((skipped + skips))
    failed=$((failed + bad))
}

build() {
    local preset=$1
    echo "== build: $preset"
    cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset"
}

windows_built=false
for preset in native native-asan fuzz windows; do
    if build "$preset"; then
        [ "$preset" = windows ] && windows_built=true
    else
        echo "== build of $preset failed"
        failed=$((failed + 1))
    fi
done

# The release archive, as the windows build made it (package.sh alone would
# set up, configure and build again); the windows tests check what it holds
# and run the programs from it.
echo "== package"
if $windows_built && scripts/package.sh --built; then
    passed=$((passed + 1))
else
    echo "== package failed"
    failed=$((failed + 1))
fi

run_ctest native
run_ctest native-asan
run_ctest fuzz
run_ctest windows scripts/wine-session.sh

echo
echo "total: $passed passed, $skipped skipped, $failed failed"
[ "$failed" -eq 0 ]
