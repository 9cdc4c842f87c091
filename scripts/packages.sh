# Debian packages the build, the tests and the benchmarks need; sourced.
VANTREL_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins qt6-serialport-dev
  xvfb xdotool x11-utils imagemagick fonts-dejavu-core
  python3 python3-serial cutecom
  openbox clang libclang-rt-14-dev llvm desktop-file-utils appstream libudev-dev dpkg-dev file
)

# Installs whatever of VANTREL_PACKAGES is missing (apt-get; sudo when not root).
install_missing_packages() {
  local missing=() pkg
  for pkg in "${VANTREL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [[ $(id -u) == 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}
