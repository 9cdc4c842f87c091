#!/bin/sh
# Builds Atrelle's benchmark in an existing build tree and runs it: the reply
# parser on growing receive texts, then the CPU of a connected, idle Atrelle.
# Usage: bench/atrelle/run.sh [build-dir] [idle seconds]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
seconds=${2:-10}
. "$here/../build_tree.sh"
require_build_tree "$build"
build=$(cd "$build" && pwd)
cmake --build "$build" --target atrelle_bench atrelle vantrel-emulator binvane-idle-peer >/dev/null

echo "== ParseReplies per call (pct_of_tick: share of the 100 ms tick it runs in)"
"$build/bench/atrelle_bench" --benchmark_min_time=0.2
echo
echo "== idle CPU"
/usr/bin/python3 "$here/idle_cpu.py" "$build" "$seconds"
