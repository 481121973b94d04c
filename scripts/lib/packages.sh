# Debian packages the project needs, and a helper that installs the missing
# ones (as root) or prints the one command to run (as anyone else).

QZ_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config python3
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev librsvg2-bin)
QZ_RUN_PACKAGES=(fonts-wqy-microhei xdg-utils bubblewrap xdg-dbus-proxy)
QZ_TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-dev valgrind
  xvfb xauth xdotool imagemagick iproute2 util-linux curl hyperfine dbus-daemon)

qz_ensure_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run this once, then try again:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

qz_configure_and_build() {  # DIR [cmake args...] -- [targets...]
  local dir=$1; shift
  local args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do args+=("$1"); shift; done
  [ "${1:-}" = -- ] && shift
  targets=("$@")
  cmake -S "$QZ_ROOT" -B "$dir" -G Ninja "${args[@]}" >/dev/null
  ninja -C "$dir" "${targets[@]}"
}
