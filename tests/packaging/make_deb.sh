#!/usr/bin/env bash
# make_deb.sh BUILD_DIR CPACK OUT_DIR
# The Debian packages as a user makes them (cpack -G DEB in the build tree),
# into OUT_DIR for the packaging tests that look at them.
set -euo pipefail
build=$1 cpack=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
"$cpack" -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; echo "FAIL: cpack -G DEB failed" >&2; exit 1; }
ls "$out"/*.deb "$out"/*.ddeb
