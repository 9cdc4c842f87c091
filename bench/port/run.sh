#!/bin/sh
# Builds the port benchmark in an existing build tree and runs it.
# Usage: bench/port/run.sh [build-dir] [port_bench options]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
[ $# -gt 0 ] && shift
. "$here/../build_tree.sh"
require_build_tree "$build" bench

targets="port_bench port_bench_reader port_bench_goals"
qt=no
if has_target "$build" port_bench_qt; then
  targets="$targets port_bench_qt"
  qt=yes
fi
cmake --build "$build" --target $targets >/dev/null

bin=$build/bench
set -- "$@" "ours=$bin/port_bench_reader port" "poll-floor=$bin/port_bench_reader poll"
[ $qt = yes ] && set -- "$@" "QSerialPort=$bin/port_bench_qt"
if /usr/bin/python3 -c 'import serial' 2>/dev/null; then
  set -- "$@" "pyserial=/usr/bin/python3 $here/reader_pyserial.py"
else
  echo "python3-serial missing: running without pyserial" >&2
fi

echo "== latency (last byte written on the pty master -> reader has it) and throughput"
"$bin/port_bench" "$@"
echo
echo "== timed goals"
"$bin/port_bench_goals"
