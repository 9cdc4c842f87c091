#!/usr/bin/env bash
# home_launch_test.sh BUILD_DIR CMAKE
# An install just for one user (cmake --install --prefix ~/.local) shows in
# the menu and launches from its desktop entry: gtk-launch finds each entry
# in ~/.local/share/applications and starts the program from ~/.local/bin
# with a PATH that does not hold ~/.local/bin. Exit 77 when a tool is missing.
set -euo pipefail
build=$1 cmake=$2
for tool in Xvfb gtk-launch pgrep; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed" >&2; exit 77; }
done

home=$(mktemp -d)
xvfb=
launched=()
cleanup() {
  local pid
  for pid in "${launched[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

prefix=$home/.local
"$cmake" --install "$build" --prefix "$prefix" >"$home/install.log"
mkdir -m 700 "$home/run"
exec {displayfd}<> <(:)
# -noreset: the server stays as it is when the first program leaves.
Xvfb -displayfd "$displayfd" -noreset -nolisten tcp -screen 0 1024x768x24 >"$home/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 10 -u "$displayfd" display || { cat "$home/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }

# The pid of a process running the program file $1, if any.
running() {
  local pid
  for pid in $(pgrep -x -- "$(basename "$1")"); do
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$1" ]] && echo "$pid" && return
  done
  return 0
}

path=/usr/bin:/bin
for app in Atrelle Binvane; do
  program=$prefix/bin/${app,,}
  [[ -z $(running "$program") ]] || fail "$program runs before it was launched"
  env -i HOME="$home" PATH="$path" DISPLAY=":$display" XDG_RUNTIME_DIR="$home/run" \
    XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME="$home/.config" \
    gtk-launch "io.github.vantrel.$app" >"$home/launch.log" 2>&1 ||
    fail "gtk-launch io.github.vantrel.$app: $(cat "$home/launch.log")"
  pid=
  deadline=$((SECONDS + 20))
  while [[ -z $pid ]] && ((SECONDS < deadline)); do
    pid=$(running "$program")
    [[ -n $pid ]] || sleep 0.1
  done
  if [[ -z $pid ]]; then
    fail "io.github.vantrel.$app did not start $program: $(cat "$home/launch.log")"
    continue
  fi
  launched+=("$pid")
  grep -qz "^PATH=$path\$" "/proc/$pid/environ" || fail "$app ran with another PATH"
  sleep 1  # still there once Qt is up: it found its display and plugins
  [[ -d /proc/$pid ]] || fail "$program exited right after its launch"
  kill "$pid"
done
((failures == 0)) || exit 1
echo "launched from ~/.local/share/applications without ~/.local/bin on PATH: atrelle, binvane"
