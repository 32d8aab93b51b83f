#!/usr/bin/env bash
# Builds and runs the benchmarks: loading sheets of 1,000, 10,000 and 100,000
# labels, and the processing cost of one scanner tick.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench
build/bench/bench/scankeys_bench "$@"
