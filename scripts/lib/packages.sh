# Debian packages the project needs, and a helper that installs the missing
# ones (as root) or prints the one command to run (as anyone else).

QZ_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config python3
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev librsvg2-bin)
# What the program needs at run time beyond its libraries: the skins' font,
# xdg-open, and the web sandbox's tools. scripts/package makes them the
# package's dependencies too.
QZ_RUN_PACKAGES=(fonts-wqy-microhei xdg-utils bubblewrap xdg-dbus-proxy)
# The demo site's game, compiled only where the site is served: scripts/run,
# the tests, and the maker's release check (scripts/package-windows).
QZ_SITE_PACKAGES=(haxe)
QZ_PACKAGE_PACKAGES=(dpkg-dev lintian desktop-file-utils appstream)
# The Windows program: the cross compiler, the resource tools, and Wine to
# test it (locales: Wine takes its code page from the Unix locale, and the
# Windows suite runs in an English, a Chinese and a Japanese one; attr reads the hidden
# attribute Wine stores as an extended attribute; nsis: the suite builds the
# installer it tests; osslsigncode and openssl: it signs and checks them with a
# certificate of its own).
QZ_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix icoutils wine wine64 locales attr nsis osslsigncode openssl)
# What scripts/package-windows needs to build the Windows releases: the
# build's tools (the build-time tools are made with this machine's compiler),
# NSIS for the installer, and osslsigncode, openssl and curl to sign with the
# maker's certificate; no Wine, no GTK.
QZ_WINDOWS_RELEASE_PACKAGES=(cmake ninja-build g++ pkg-config python3 librsvg2-bin
  g++-mingw-w64-x86-64-posix icoutils nsis osslsigncode openssl curl)
QZ_TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-dev valgrind
  xvfb xauth xdotool x11-utils imagemagick iproute2 util-linux curl hyperfine
  dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0 bubblewrap
  chromium chromium-l10n python3-gi gir1.2-webkit2-4.1)
QZ_TEST_PACKAGES+=("${QZ_SITE_PACKAGES[@]}")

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

# The locales the Windows suite runs Wine in; generated once, as root.
QZ_WINE_LOCALES=(en_US.UTF-8 zh_CN.UTF-8 ja_JP.UTF-8)
qz_ensure_locales() {
  local missing=()
  for wanted in "$@"; do
    locale -a 2>/dev/null | grep -qix "${wanted/UTF-8/utf8}" || missing+=("$wanted")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing locales ${missing[*]}. As root, uncomment them in /etc/locale.gen and run locale-gen." >&2
    exit 1
  fi
  for wanted in "${missing[@]}"; do
    sed -i "s/^# *\(${wanted} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${wanted} UTF-8" /etc/locale.gen || echo "${wanted} UTF-8" >>/etc/locale.gen
  done
  locale-gen >/dev/null
}
