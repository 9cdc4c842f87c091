# shellcheck shell=bash
# Debian packages the build, the tests and the benchmarks need; sourced.
# What ./run needs: build the programs and the emulator, and draw them.
VANTREL_RUN_PACKAGES=(
  g++ cmake ninja-build qt6-base-dev qt6-qpa-plugins fonts-dejavu-core
)
# Everything ./test needs: it also builds the tests and the benchmarks (so
# that they keep building; it runs none of them), runs the tests in Xvfb,
# fuzzes with clang's libFuzzer, and checks the package and install tree.
VANTREL_PACKAGES=(
  "${VANTREL_RUN_PACKAGES[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev qt6-serialport-dev
  xvfb xdotool xclip imagemagick openbox picocom python3
  clang-format clang libclang-rt-dev llvm
  desktop-file-utils appstream dpkg-dev file lintian man-db libgtk-3-bin ansible-core
  fonts-urw-base35 x11-utils dbus-bin at-spi2-core python3-pyatspi gir1.2-atspi-2.0 qt6-gtk-platformtheme
)
# What only the benchmarks (bench/*/run.sh) use besides: the peers they
# measure against. ./test does not install these.
VANTREL_BENCH_PACKAGES=(
  libbenchmark-dev qt6-serialport-dev python3 python3-serial cutecom xvfb xdotool
)

# Prints, one a line, those of the named packages that are not installed.
# Only asks dpkg's database: no package tool runs when nothing is missing.
missing_packages() {
  local installed
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null || true)
  local pkg
  for pkg in "$@"; do
    [[ $'\n'$installed$'\n' == *$'\n'"$pkg installed"$'\n'* ]] || echo "$pkg"
  done
}

# Installs whatever of the named packages (default: all of VANTREL_PACKAGES)
# is missing, with apt-get as root or through sudo. When that cannot be done,
# says what to install and returns 1.
install_missing_packages() {
  (($# > 0)) || set -- "${VANTREL_PACKAGES[@]}"
  local missing=()
  if ! command -v dpkg-query >/dev/null; then
    echo "dpkg-query is not on the PATH: this needs a Debian system with the packages: $*" >&2
    return 1
  fi
  mapfile -t missing < <(missing_packages "$@")
  ((${#missing[@]} == 0)) && return 0
  echo "Missing packages: ${missing[*]}" >&2
  local sudo=()
  [[ $(id -u) == 0 ]] || sudo=(sudo)
  if ! command -v apt-get >/dev/null || { ((${#sudo[@]})) && ! command -v sudo >/dev/null; }; then
    echo "Cannot install them here (no apt-get, or not root and no sudo). Install them with:" >&2
  elif "${sudo[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends \
      "${missing[@]}" &&
    [[ -z $(missing_packages "${missing[@]}") ]]; then
    return 0
  else
    echo "Installing them failed. Install them with:" >&2
  fi
  echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
  return 1
}
