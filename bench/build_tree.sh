# Sourced by the benchmarks' run.sh scripts (with $here their folder): each
# builds its targets in a tree the user configured, and says so plainly when
# there is none. require_build_tree BUILD [bench]: with "bench", the tree
# must have the benchmarks configured (./run leaves them out).
require_build_tree() {
  # The peers the benchmarks measure against, and what builds them.
  bash -c 'source "$1/scripts/packages.sh" && install_missing_packages "${VANTREL_BENCH_PACKAGES[@]}"' \
    - "$here/../.." || exit 1
  if [ ! -f "$1/CMakeCache.txt" ]; then
    echo "no configured build tree at $1 (cmake -S . -B $1 first)" >&2
    exit 1
  fi
  if [ "${2:-}" = bench ] && ! grep -q '^VANTREL_BUILD_BENCH:BOOL=ON$' "$1/CMakeCache.txt"; then
    echo "the build tree at $1 has no benchmarks (cmake -S . -B $1 -DVANTREL_BUILD_BENCH=ON)" >&2
    exit 1
  fi
}

# Whether the configured tree $1 has the target $2 (some need optional parts).
has_target() {
  cmake --build "$1" --target help | grep -q "^$2:"
}
