#!/usr/bin/env bash
# Runs one fuzzer, built by the host's build, for ZELMO_FUZZ_SECONDS (default 5) on a copy of its seeds. Exits 77
# (skipped) when the fuzzers could not be built here (no clang with libFuzzer).
# Usage: run_fuzzer.sh <fuzz build dir> <target> <seed dir>
set -euo pipefail
build="$1" target="$2" seeds="$3"
program="$build/fuzz_$target"
if [ ! -x "$program" ]; then
  echo "fuzz_$target was not built (clang with libFuzzer missing?); skipping"
  exit 77
fi
corpus="$build/corpus_$target"
mkdir -p "$corpus"
seconds="${ZELMO_FUZZ_SECONDS:-5}"
echo "fuzzing $target for $seconds s"
exec "$program" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/crash_${target}_" \
  "$corpus" "$seeds"
