#!/bin/sh
# Installs the Debian packages that building (and, with "test", testing) the stopwatch needs and that are
# missing. As root it installs them with apt-get; otherwise it prints the one command to run and fails.
set -eu

build_packages="cmake g++ make pkg-config qt6-base-dev libgl-dev libxcb1-dev fonts-liberation2"
test_packages="libgtest-dev python3 xvfb openbox xdotool xclip x11-utils x11-xserver-utils procps
  desktop-file-utils appstream clang-format dpkg-dev lintian
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64
  dbus-daemon xauth libxi-dev libxtst-dev linux-perf"

wanted=$build_packages
[ "${1:-}" = "test" ] && wanted="$build_packages $test_packages"

missing=""
for package in $wanted; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing. Install them, then run this again:"
    echo "  sudo apt-get install -y$missing"
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing >/dev/null
