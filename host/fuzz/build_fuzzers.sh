#!/usr/bin/env bash
# Configures and builds the fuzzers with clang; the host's build runs it (targets host_fuzz_fuzzers and
# plc_fuzz_fuzzers). Where clang or its libFuzzer runtime is missing it builds nothing and says so, and the fuzz
# tests skip.
# Usage: build_fuzzers.sh <source dir> <build dir> [target...]   (no target: all of them)
set -euo pipefail
src="$1" build="$2"
shift 2
targets=()
for target in "$@"; do targets+=(--target "$target"); done
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed; the fuzzers are not built"
  exit 0
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "clang++ cannot link -fsanitize=fuzzer here (libclang-rt missing?); the fuzzers are not built"
  exit 0
fi
# Configured once; the build itself configures again when the fuzz project's files change.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 3 "${targets[@]}"
