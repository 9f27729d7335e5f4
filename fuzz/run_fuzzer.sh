#!/usr/bin/env bash
# Runs one fuzz target for a fixed time: new inputs go to a corpus folder in the build tree,
# the seeds in the repository are only read. A crash, a leak, a timeout or a broken invariant
# ends the run with a failure and leaves the input in the work folder.
# usage: run_fuzzer.sh TARGET SECONDS SEED_FOLDER WORK_FOLDER [libFuzzer options...]
set -euo pipefail
target=$1 seconds=$2 seeds=$3 work=$4
shift 4
mkdir -p "$work/corpus"
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds"
