#!/bin/sh
# Sets up what is missing, then builds and runs every test: unit, widget and end-to-end tests on a normal
# build, the unit tests again under ThreadSanitizer, the unit and widget tests under AddressSanitizer with
# UndefinedBehaviorSanitizer, the Windows build's tests under Wine, and as root the Debian package,
# installed and run as an ordinary user. DAVLO_FRESH_MACHINE_TEST=1 adds, as root, the newcomer's path on
# freshly made Debian 12 and Debian 13 roots (tests/fresh-machine/, some ten minutes each on 15 cores;
# DAVLO_FRESH_MACHINE_RELEASES="trixie" chooses one).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${DAVLO_FRESH_MACHINE_TEST:-}" = 1 ]; then
    "$top/scripts/setup.sh" test fresh-machine
else
    "$top/scripts/setup.sh" test
fi
. "$top/scripts/common.sh"
use_builds_folder "$top"
jobs=$(nproc)
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
started=$(date +%s)
# About how long a first build takes here: the seconds it took on 15 cores, scaled to this machine's.
first_time() {
    seconds=$(($1 * 15 / jobs))
    if [ "$seconds" -lt 90 ]; then echo "about $seconds s the first time"; else echo "about $(((seconds + 30) / 60)) min the first time"; fi
}

configure() {  # folder, then extra options
    folder=$1
    shift
    cmake -S "$top" -B "$builds/$folder" -DDAVLO_WERROR=ON "$@" >/dev/null
}

note "building the test build ($(first_time 35))"
configure test -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$builds/test" -j"$jobs" >/dev/null
note "running the unit, widget and end-to-end tests, the last under virtual X servers (about 1 min)"
ctest --test-dir "$builds/test" --output-on-failure -j"$jobs"

note "building the unit tests with ThreadSanitizer ($(first_time 20))"
configure tsan -DCMAKE_BUILD_TYPE=Debug -DDAVLO_SANITIZE=thread
cmake --build "$builds/tsan" -j"$jobs" --target unit_tests >/dev/null
note "running the unit tests under ThreadSanitizer"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$builds/tsan/tests/unit_tests" --gtest_brief=1

note "building the unit and widget tests with AddressSanitizer and UndefinedBehaviorSanitizer ($(first_time 45))"
configure asan -DCMAKE_BUILD_TYPE=Debug -DDAVLO_SANITIZE=address,undefined
cmake --build "$builds/asan" -j"$jobs" --target unit_tests widget_tests >/dev/null
note "running the unit and widget tests under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$builds/asan/tests/unit_tests" --gtest_brief=1
QT_QPA_PLATFORM=offscreen "$builds/asan/tests/widget/widget_tests" --gtest_brief=1

note "building the Windows version with mingw-w64 ($(first_time 45))"
cmake -S "$top" -B "$builds/windows" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DDAVLO_WERROR=ON -DDAVLO_XGRAB="$builds/test/tests/x11/xgrab" >/dev/null
cmake --build "$builds/windows" -j"$jobs" >/dev/null
wine_note="about 50 s"
[ -d "$builds/windows/wine" ] || wine_note="about 50 s, some of it to make the Wine prefix this first time"
note "running the Windows version's unit, binding and end-to-end tests under Wine and a virtual X server ($wine_note)"
# No Mono or Gecko: the first start of a prefix would otherwise ask for them.
WINEPREFIX="$builds/windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    dbus-run-session -- "$top/tests/win32/run-under-wine.sh" "$builds/windows"

if [ "$(id -u)" -eq 0 ]; then
    "$top/tests/package/check_package.sh"
else
    note "the Debian package: skipped, installing it needs root"
fi
if [ "${DAVLO_FRESH_MACHINE_TEST:-}" = 1 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        for release in ${DAVLO_FRESH_MACHINE_RELEASES:-bookworm trixie}; do
            "$top/tests/fresh-machine/check_fresh_machine.sh" "$release"
        done
    else
        note "the fresh machine: skipped, making a Debian root needs root"
    fi
fi
note "all tests passed in $(($(date +%s) - started)) s"
