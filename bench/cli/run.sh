#!/bin/sh
# vantrel on a fleet of emulated adapters, next to a pyserial probe loop in
# the same run, the two taking turns: a silent port (goal 2.0 s, while an
# adapter 150 ms late is still found), a read of an adapter whose rate was
# remembered (0.15 s), detect over 64 adapters against 4 (1.5 times), and
# the CPU a silent port costs (no more than the pyserial loop's).
# Usage: bench/cli/run.sh [build-dir] [--runs N]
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
