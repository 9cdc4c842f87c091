#!/bin/sh
# Binvane's benchmarks, each printing our figure next to a peer's from the
# same run. Usage: bench/binvane/run.sh [build-dir]   (default: build)
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
build=$(cd "$build" && pwd)
cmake --build "$build" --target binvane binvane-latency binvane-reassembly \
  binvane-idle-peer binvane-flood vantrel-emulator >/dev/null

echo "== reply latency (pty -> GUI thread) =="
"$build/bin/binvane-latency"
echo
echo "== reassembly throughput (goal: at least 100 MB/s) =="
"$build/bin/binvane-reassembly" --benchmark_counters_tabular=true
echo
echo "== a flood of replies while clicking (goal at 1382400 baud: click to handler under 100 ms, memory flat) =="
"$build/bin/binvane-flood"
echo
echo "== idle CPU, connected, under Xvfb (goal: under 1 % of a core) =="
VANTREL_BUILD_DIR="$build" python3 "$here/idle_cpu.py" "$build"
