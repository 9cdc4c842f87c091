#!/bin/sh
# Binvane's benchmarks, each printing our figure next to a peer's from the
# same run. Usage: bench/binvane/run.sh [build-dir]   (default: build)
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
. "$here/../build_tree.sh"
require_build_tree "$build" bench
build=$(cd "$build" && pwd)
# All but reassembly measure against QSerialPort, built only with Qt's serial-port module.
if ! has_target "$build" binvane-latency; then
  cmake --build "$build" --target binvane-reassembly >/dev/null
  echo "== reassembly throughput (goal: at least 100 MB/s) =="
  "$build/bin/binvane-reassembly" --benchmark_counters_tabular=true
  echo
  echo "skipped: latency, flood and idle CPU (Qt6 SerialPort was not found, so their peer is not built)"
  exit 0
fi
cmake --build "$build" --target binvane binvane-latency binvane-reassembly \
  binvane-idle-peer binvane-flood vantrel-emulator >/dev/null

echo "== reply latency (pty -> GUI thread; goals: within 0.2 ms of QSerialPort, no timer while idle) =="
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
