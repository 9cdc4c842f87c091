#!/bin/sh
# Builds Atrelle's benchmark in an existing build tree and runs it: the reply
# parser on growing receive texts, then the CPU of a connected, idle Atrelle.
# Usage: bench/atrelle/run.sh [build-dir] [idle seconds]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
seconds=${2:-10}
. "$here/../build_tree.sh"
require_build_tree "$build" bench
build=$(cd "$build" && pwd)
# The idle peer holds a QSerialPort: without Qt's serial-port module it is not built.
peer=binvane-idle-peer
has_target "$build" $peer || peer=
cmake --build "$build" --target atrelle_bench atrelle vantrel-emulator $peer >/dev/null

echo "== ParseReplies per call (pct_of_tick: share of the 100 ms tick it runs in)"
"$build/bench/atrelle_bench" --benchmark_min_time=0.2
echo
echo "== idle CPU"
if [ -z "$peer" ]; then
  echo "skipped: binvane-idle-peer is not built (Qt6 SerialPort was not found)"
  exit 0
fi
/usr/bin/python3 "$here/idle_cpu.py" "$build" "$seconds"
