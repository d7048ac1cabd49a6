#!/bin/sh
# Installs the Debian packages that building (and, with "test", testing) the stopwatch needs and that are
# missing. As root it installs them with apt-get; otherwise it prints the one line that does the same and
# fails. With "fresh-machine" as well it adds what tests/fresh-machine/ needs to make a Debian root.
set -eu

build_packages="cmake g++ make pkg-config qt6-base-dev libgl-dev libxcb1-dev libxcb-randr0-dev fonts-liberation2"
test_packages="libgtest-dev python3 xvfb xdotool xclip x11-utils x11-xserver-utils procps
  openbox fluxbox icewm xfwm4 metacity kwin-x11 kwin-style-breeze twm
  kwin-wayland xwayland weston wl-clipboard
  desktop-file-utils appstream clang-format dpkg-dev file lintian
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64
  dbus-daemon xauth libxi-dev libxtst-dev
  qt6-gtk-platformtheme fonts-cantarell fonts-noto-core fontconfig xserver-xorg-core xserver-xorg-video-dummy
  xsettingsd"
# The benchmark counts system calls with perf; without it that figure is left out.
bench_packages="linux-perf"
fresh_machine_packages="debootstrap git"

. "$(dirname "$0")/common.sh"

wanted=$build_packages
for part in "$@"; do
    case $part in
        test) wanted="$wanted $test_packages" ;;
        bench) wanted="$wanted $test_packages $bench_packages" ;;
        fresh-machine) wanted="$wanted $fresh_machine_packages" ;;
        *) echo "setup.sh: unknown part '$part' (known: test, bench, fresh-machine)" >&2 && exit 2 ;;
    esac
done

missing=""
for package in $wanted; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
[ -z "$missing" ] && exit 0
# shellcheck disable=SC2086
count=$(printf "%s\n" $missing | wc -l)

# What apt would do, worked out without installing anything: how many packages, how many MB to fetch,
# and whether the font cache's tool will be there.
plan() {
    # shellcheck disable=SC2086
    installing=$(apt-get -s --no-install-recommends install $missing 2>/dev/null | awk '/^Inst / { print $2 }')
    total=$(echo "$installing" | grep -c . || true)
    # shellcheck disable=SC2086
    fetch=$(apt-get -qq --print-uris --no-install-recommends install $missing 2>/dev/null |
        awk '{ bytes += $3 } END { printf "%d MB", (bytes + 999999) / 1000000 }')
    refresh_fonts=no
    if command -v fc-cache >/dev/null || echo "$installing" | grep -qx fontconfig; then refresh_fonts=yes; fi
}

# The printed line runs exactly what the root path below runs: the lists first (they may be old or
# missing), then the packages without Recommends, then the system's font cache made anew. Some font
# packages change their folders after fontconfig's own trigger has cached them; with that stale cache
# every program (the window manager too) rescans those fonts at each start, and starts late.
if [ "$(id -u)" -ne 0 ]; then
    plan
    fonts=""
    [ "$refresh_fonts" = yes ] && fonts=" && sudo fc-cache -s"
    echo "$count Debian packages that this needs are missing: $total to install with what they need, $fetch to fetch."
    echo "Install them with this line (or run only the set-up as root: sudo $0${*:+ $*}), then run this again:"
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends$missing$fonts"
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
note "updating the package lists (a few seconds)"
quietly apt-get update -qq
plan
note "fetching $total Debian packages, $fetch (at 100 Mbit/s about 10 s per 100 MB)"
# shellcheck disable=SC2086
quietly apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends --download-only $missing
note "unpacking and setting up $total Debian packages (about a minute per 300)"
# shellcheck disable=SC2086
quietly apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends $missing
if [ "$refresh_fonts" = yes ]; then
    note "making the system's font cache anew (a few seconds)"
    quietly fc-cache -s
fi
