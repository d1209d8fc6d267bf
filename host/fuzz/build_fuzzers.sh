#!/usr/bin/env bash
# Configures and builds the fuzzers with clang. Exits 77 (skipped) when clang or its libFuzzer runtime is missing.
# Usage: build_fuzzers.sh <source dir> <build dir> [target...]   (no target: all of them)
set -euo pipefail
src="$1" build="$2"
shift 2
targets=()
for target in "$@"; do targets+=(--target "$target"); done
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed; skipping the fuzzers"
  exit 77
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "clang++ cannot link -fsanitize=fuzzer here (libclang-rt missing?); skipping the fuzzers"
  exit 77
fi
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 3 "${targets[@]}"
