#!/usr/bin/env bash
# Builds and runs the benchmarks: loading sheets of 1,000, 10,000 and 100,000
# labels, the processing cost of one scanner tick (with and without speech),
# the cost of typing a text, and word prediction (dictionary load, candidates,
# memory).
#   scripts/bench.sh [GOOGLE BENCHMARK OPTIONS...]
#   scripts/bench.sh --wine [TICKS]   spoken scanning on Wine's speech API and
#                                     the whole program's tick on real windows
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ "${1:-}" = --wine ]; then
  shift
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target scankeys_speech_bench
  exec scripts/wine-session.sh wine build/windows/bench/scankeys_speech_bench.exe "$@"
fi
cmake --preset bench >/dev/null
cmake --build --preset bench
build/bench/bench/scankeys_bench "$@"
