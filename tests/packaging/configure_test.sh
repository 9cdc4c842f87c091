#!/usr/bin/env bash
# configure_test.sh SOURCE_DIR CMAKE
# A tree configured as a packager or a user would, other than ./test does:
# with Google Benchmark installed but Qt's serial-port module not found, it
# configures without a warning, says which benchmarks it leaves out, and
# builds those that do not need the module; with its own install folders,
# each program and man page is installed once, there. Exit 77 when Google
# Benchmark is not installed.
set -euo pipefail
source=$1 cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# CMAKE_DISABLE_FIND_PACKAGE_* hides a package as if it were not installed.
if ! "$cmake" -S "$source" -B "$work/build" -G Ninja -DBUILD_TESTING=OFF -DVANTREL_BUILD_BENCH=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6SerialPort=ON -DCMAKE_INSTALL_BINDIR=sbin \
  -DCMAKE_INSTALL_MANDIR=man >"$work/configure.log" 2>&1; then
  if grep -q 'VANTREL_BUILD_BENCH needs Google Benchmark' "$work/configure.log"; then
    echo "skipped: Google Benchmark is not installed" >&2
    exit 77
  fi
  cat "$work/configure.log" >&2
  echo "FAIL: the configure failed" >&2
  exit 1
fi
grep -q 'Qt6 SerialPort not found' "$work/configure.log" ||
  fail "the configure does not say what it leaves out: $(cat "$work/configure.log")"
grep -qi 'CMake Warning' "$work/configure.log" && fail "the configure warns: $(cat "$work/configure.log")"
targets=$("$cmake" --build "$work/build" --target help)
for target in atrelle binvane vantrel vantrel-emulator binvane-reassembly atrelle_bench port_bench; do
  grep -q "^$target:" <<<"$targets" || fail "no target $target"
done
for target in binvane-latency binvane-flood binvane-idle-peer port_bench_qt; do
  grep -q "^$target:" <<<"$targets" && fail "$target needs Qt6 SerialPort but is configured"
done
# Each program and man page once, into the folders given.
installs=$(cat $(find "$work/build" -name cmake_install.cmake))
for program in atrelle binvane vantrel vantrel-emulator; do
  lines=$(grep -E "TYPE EXECUTABLE FILES \"[^\"]*/bin/$program\"" <<<"$installs" || true)
  [[ $(grep -c . <<<"$lines") == 1 && $lines == *'${CMAKE_INSTALL_PREFIX}/sbin"'* ]] ||
    fail "$program is not installed once into sbin/: $lines"
  lines=$(grep -E "FILES \"[^\"]*/$program\.1\.gz\"" <<<"$installs" || true)
  [[ $(grep -c . <<<"$lines") == 1 && $lines == *'${CMAKE_INSTALL_PREFIX}/man/man1"'* ]] ||
    fail "$program.1.gz is not installed once into man/man1: $lines"
done
"$cmake" --build "$work/build" -j2 --target binvane-reassembly >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "binvane-reassembly does not build"; }
((failures == 0))
