#!/bin/sh
# Detect benchmark: `vantrel detect` over 16 emulated adapters at assorted
# rates, one that answers 150 ms late, and over one silent port, next to a pyserial probe loop in the same
# run. Goal: both under 4 s.
# Usage: bench/cli/run.sh [build-dir] [--runs N] [--peer-timeout S]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
[ $# -gt 0 ] && shift
. "$here/../build_tree.sh"
require_build_tree "$build"
cmake --build "$build" --target vantrel vantrel-emulator >/dev/null
build=$(cd "$build" && pwd)

# The peer needs pyserial: take the first python3 that has it.
python=/usr/bin/python3
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import serial' 2>/dev/null; then
    python=$candidate
    break
  fi
done
exec "$python" "$here/detect_bench.py" "$build" "$@"
