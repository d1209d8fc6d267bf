# The files scripts/lint and scripts/format look at. Source it.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The host's C++ sources (host/.clang-format), NUL-separated; the build folders are not sources.
host_sources() {
  find "$ROOT/host/src" "$ROOT/host/tests" "$ROOT/host/tools" "$ROOT/host/fuzz" "$ROOT/host/settings" \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z
}
