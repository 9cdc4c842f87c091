#!/bin/sh
# Builds Atrelle's benchmark in an existing build tree and runs it: the reply
# parser on growing receive texts, then the CPU of a connected, idle Atrelle.
# Usage: bench/atrelle/run.sh [build-dir] [idle seconds]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
seconds=${2:-10}
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "no configured build tree at $build (cmake -S . -B $build first)" >&2
  exit 1
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target atrelle_bench atrelle adapter-emulator binvane-idle-peer >/dev/null

echo "== ParseReplies per call (pct_of_tick: share of the 100 ms tick it runs in)"
"$build/bench/atrelle_bench" --benchmark_min_time=0.2
echo
echo "== idle CPU"
/usr/bin/python3 "$here/idle_cpu.py" "$build" "$seconds"
