#!/usr/bin/env bash
# Long fuzz runs: builds the fuzz preset, runs every fuzz target for up to RUNS executions
# (and at most SECONDS each) on two cores at low priority, then the differential origin check
# over COUNT addresses. New corpus inputs and any crash input stay in build/fuzz/fuzz/long/.
# usage: scripts/fuzz-long.sh [RUNS] [SECONDS] [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10000000} seconds=${2:-3600} count=${3:-1000000}
scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2

bin=build/fuzz/fuzz
# Fewer frames kept per allocation and no fill of new blocks: the checks stay, the runs speed up.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=8:max_malloc_fill_size=0}
lane() {
  for target in "$@"; do
    if nice -n 10 fuzz/run_fuzzer.sh "$bin/fuzz_$target" "$seconds" "fuzz/corpus/$target" "$bin/long/$target" \
         -runs="$runs" -max_len=1024 >"$bin/long-$target.log" 2>&1; then
      echo "fuzz_$target: $(grep -h 'stat::number_of_executed_units' "$bin/long-$target.log")"
    else
      echo "fuzz_$target FAILED, see $bin/long-$target.log" >&2
      return 1
    fi
  done
}
mkdir -p "$bin/long"
lane origin accelerator utf8 & first=$!
lane local_origin command_router json_arguments & second=$!
status=0
wait "$first" || status=1
wait "$second" || status=1
nice -n 10 node fuzz/origin_differential.mjs --filter "$bin/origin_filter" \
  --cases tests/data/wpt-url/urltestdata.json --count "$count" --seed "${SEED:-$RANDOM}" || status=1
exit "$status"
