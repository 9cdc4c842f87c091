#!/usr/bin/env bash
# Every program answers --version with the project's version and --help with
# its usage, on standard output and without a display: neither opens a window
# nor touches a port.
# usage: program_options_test.sh BIN_DIR VERSION
set -euo pipefail
bin=$1 version=$2
fail=0
for program in atrelle binvane vantrel vantrel-emulator; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$bin/$program" --version) || {
    echo "$program --version failed (status $?)"; fail=1; continue; }
  [[ $out == "$program $version" ]] || { echo "$program --version printed: $out"; fail=1; }
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$bin/$program" --help) || {
    echo "$program --help failed (status $?)"; fail=1; continue; }
  grep -q -- "--version" <<<"$out" || { echo "$program --help names no --version"; fail=1; }
  grep -qi "usage" <<<"$out" || { echo "$program --help shows no usage: $out"; fail=1; }
done
# -h is --help's short form for the desktop programs too.
for program in atrelle binvane; do
  env -u DISPLAY QT_QPA_PLATFORM=xcb "$bin/$program" -h | grep -q "^usage: $program" ||
    { echo "$program -h shows no usage"; fail=1; }
done
exit $fail
