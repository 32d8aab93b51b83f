#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for RUNS executions (default
# 100000). Findings are written to build/fuzz/findings/.
#   scripts/fuzz.sh [RUNS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-100000}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_parse_integer fuzz_ini_file fuzz_label_record fuzz_text_encoding fuzz_load_sheet)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p build/fuzz/findings
for target in "${targets[@]}"; do
    corpus=build/fuzz/corpus/$target
    mkdir -p "$corpus"
    extra=()
    if [ "$target" = fuzz_load_sheet ]; then
        # The sheet loader starts from the sheets people write, under a memory limit.
        seeds=(samples/*.ini tests/fuzz/seeds/*.ini)
        extra=(-rss_limit_mb=512 "-seed_inputs=$(IFS=,; echo "${seeds[*]}")")
    fi
    echo "== $target: $runs executions"
    build/fuzz/tests/fuzz/$target -runs="$runs" -print_final_stats=1 \
        -artifact_prefix=build/fuzz/findings/$target- "$corpus" "${extra[@]}" 2>&1 |
        grep -E '^(stat::number_of_executed_units|Done|==[0-9]+==ERROR)|SUMMARY' || true
    # libFuzzer exits non-zero on a finding; PIPESTATUS keeps that.
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "$target found a fault: see build/fuzz/findings/"; exit 1; }
done
