# Sourced by the benchmarks' run.sh scripts: each builds its targets in a
# tree the user configured, and says so plainly when there is none.
require_build_tree() {
  if [ ! -f "$1/CMakeCache.txt" ]; then
    echo "no configured build tree at $1 (cmake -S . -B $1 first)" >&2
    exit 1
  fi
}
