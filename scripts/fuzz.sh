#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for RUNS executions (default
# 100000); the targets and the options each takes come from the build
# (tests/fuzz/CMakeLists.txt). Findings are written to build/fuzz/findings/.
#   scripts/fuzz.sh [RUNS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-100000}
shift || true

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p build/fuzz/findings
found=0
while read -r target options; do
    if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$target"; then continue; fi
    found=$((found + 1))
    corpus=build/fuzz/corpus/$target
    mkdir -p "$corpus"
    read -r -a extra <<<"$options"
    echo "== $target: $runs executions"
    build/fuzz/tests/fuzz/$target -runs="$runs" -print_final_stats=1 \
        -artifact_prefix=build/fuzz/findings/$target- "$corpus" "${extra[@]}" 2>&1 </dev/null |
        grep -E '^(stat::number_of_executed_units|Done|==[0-9]+==ERROR)|SUMMARY' || true
    # libFuzzer exits non-zero on a finding; PIPESTATUS keeps that.
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "$target found a fault: see build/fuzz/findings/"; exit 1; }
done <build/fuzz/tests/fuzz/targets.txt
[ "$found" -gt 0 ] || { echo "fuzz.sh: no such target: $*" >&2; exit 2; }
