#!/bin/sh
# Start-up benchmark: time to the first window and peak memory of our
# programs, each next to its floor: a plain Qt window holding the same
# widgets (built from the program's stored forms, without the component
# layer). Also an empty Qt window and Debian's cutecom, for reference. One
# Xvfb, 7 paired runs (each program started right after its peer). Goals:
# each program within 1.1 times its floor's time and 1.03 times its peak
# memory.
# Usage: bench/startup/run.sh [build-dir] [--runs N]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
[ $# -gt 0 ] && shift
. "$here/../build_tree.sh"
require_build_tree "$build"
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "$tool missing (apt-get install xvfb xdotool)" >&2; exit 1; }
done

targets=""
for p in atrelle binvane; do
  cmake --build "$build" --target help | grep "^$p:" >/dev/null && targets="$targets $p"
done
[ -n "$targets" ] || { echo "neither atrelle nor binvane is in $build" >&2; exit 1; }
cmake --build "$build" --target $targets >/dev/null
# The empty window is built with the benchmarks; a tree without them builds it here.
if cmake --build "$build" --target help | grep "^empty_qt_window:" >/dev/null; then
  cmake --build "$build" --target empty_qt_window >/dev/null
  empty=$build/bench/empty_qt_window
else
  empty=$build/bench/empty_qt_window
  mkdir -p "$build/bench"
  c++ -O2 -fPIC "$here/empty_window.cpp" -o "$empty" $(pkg-config --cflags --libs Qt6Widgets)
fi

set --  "$@" "empty-qt=$empty"
ratios=""
for p in $targets; do
  set -- "$@" "$p=$build/bin/$p"
  ratios="$ratios --ratio $p/empty-qt --ratio $p/cutecom=0.5,0.5"
  # The floor is built with the benchmarks (it needs the forms' table).
  if cmake --build "$build" --target help | grep "^${p}_qt_floor:" >/dev/null; then
    cmake --build "$build" --target "${p}_qt_floor" >/dev/null
    set -- "$@" "$p-qt-floor=$build/bench/${p}_qt_floor"
    ratios="$ratios --ratio $p/$p-qt-floor=1.1,1.03"
  else
    echo "${p}_qt_floor is not in $build (configure it with the benchmarks): no floor for $p" >&2
  fi
done
if [ -x /usr/bin/cutecom ]; then
  set -- "$@" "cutecom=/usr/bin/cutecom"
else
  echo "cutecom missing (apt-get install cutecom): our figures alone" >&2
fi
# Both sides on the same X backend; no platform theme of a desktop session.
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP DESKTOP_SESSION 2>/dev/null || true
exec /usr/bin/python3 "$here/startup.py" $ratios "$@"
