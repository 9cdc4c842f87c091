#!/usr/bin/env bash
# cpack_needs_shlibdeps_test.sh BUILD_DIR CPACK
# Without dpkg-shlibdeps on the PATH, cpack -G DEB stops with a reason
# instead of making a package whose Depends lacks the programs' libraries.
set -euo pipefail
build=$1 cpack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"  # a PATH with no tools at all
status=0
PATH=$work/bin "$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/log" 2>&1 ||
  status=$?
failures=0
if ((status == 0)); then
  echo "FAIL: cpack succeeded without dpkg-shlibdeps" >&2
  failures=1
fi
grep -q 'dpkg-shlibdeps is not on the PATH' "$work/log" || {
  echo "FAIL: cpack did not say that dpkg-shlibdeps is missing:" >&2
  cat "$work/log" >&2
  failures=1
}
if compgen -G "$work/out/*.deb" >/dev/null; then
  echo "FAIL: a package was made: $(ls "$work/out")" >&2
  failures=1
fi
((failures == 0))
