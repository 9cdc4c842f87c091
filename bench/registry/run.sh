#!/bin/sh
# Builds the hive benchmark in an existing build tree and runs it: HKCU.reg
# shared with other programs' keys, 64 KiB to 1 MiB, loaded alone and as
# Binvane's start-up reads it, against reading the same bytes whole. Goal:
# Binvane's reads of a 1 MiB hive well under a second, and time in
# proportion to the size (4 times the bytes, about 4 times the time).
# Usage: bench/registry/run.sh [build-dir]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
. "$here/../build_tree.sh"
require_build_tree "$build" bench
build=$(cd "$build" && pwd)
cmake --build "$build" --target registry_bench >/dev/null

out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/bench/registry_bench" --benchmark_min_time=0.2 --benchmark_format=json >"$out"
/usr/bin/python3 - "$out" <<'PY'
import json, sys
runs = {b["name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
sizes = [64 * 1024, 256 * 1024, 1024 * 1024]
print("%-22s %12s %12s %12s" % ("ms per load", "64 KiB", "256 KiB", "1 MiB"))
for name in ("ReadBytesAlone", "LoadHiveFile", "BinvaneStartupReads"):
    print("%-22s" % name + "".join(" %12.2f" % runs["%s/%d" % (name, s)] for s in sizes))
startup = runs["BinvaneStartupReads/%d" % sizes[-1]]
growth = runs["LoadHiveFile/%d" % sizes[-1]] / runs["LoadHiveFile/%d" % sizes[-2]]
print("Binvane's start-up reads of a 1 MiB hive: %.1f ms (goal: well under 1000 ms) %s"
      % (startup, "met" if startup < 250 else "NOT met"))
print("load time, 1 MiB against 256 KiB: %.1f times (linear: about 4) %s"
      % (growth, "met" if growth < 6 else "NOT met"))
PY
