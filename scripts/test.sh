#!/bin/sh
# Sets up what is missing, then builds and runs every test: unit, widget and end-to-end tests on a normal
# build, the unit tests again under ThreadSanitizer, the unit and widget tests under AddressSanitizer with
# UndefinedBehaviorSanitizer, the Windows build's tests under Wine, and as root the Debian package,
# installed and run as an ordinary user.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" test
jobs=$(nproc)
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

configure() {  # folder, then extra options
    folder=$1
    shift
    cmake -S "$top" -B "$top/build/$folder" -DDAVLO_WERROR=ON "$@" >/dev/null
}

echo "== build"
configure test -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build/test" -j"$jobs" >/dev/null
echo "== unit, widget and end-to-end tests"
ctest --test-dir "$top/build/test" --output-on-failure -j"$jobs"

echo "== ThreadSanitizer: unit tests"
configure tsan -DCMAKE_BUILD_TYPE=Debug -DDAVLO_SANITIZE=thread
cmake --build "$top/build/tsan" -j"$jobs" --target unit_tests >/dev/null
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build/tsan/tests/unit_tests" --gtest_brief=1

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: unit and widget tests"
configure asan -DCMAKE_BUILD_TYPE=Debug -DDAVLO_SANITIZE=address,undefined
cmake --build "$top/build/asan" -j"$jobs" --target unit_tests widget_tests >/dev/null
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp"
"$top/build/asan/tests/unit_tests" --gtest_brief=1
QT_QPA_PLATFORM=offscreen "$top/build/asan/tests/widget/widget_tests" --gtest_brief=1
echo "== Windows: cross-built with mingw-w64, unit, binding and end-to-end tests under Wine"
cmake -S "$top" -B "$top/build/windows" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DDAVLO_WERROR=ON -DDAVLO_XGRAB="$top/build/test/tests/e2e/xgrab" >/dev/null
cmake --build "$top/build/windows" -j"$jobs" >/dev/null
# No Mono or Gecko: the first start of a prefix would otherwise ask for them.
WINEPREFIX="$top/build/windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    dbus-run-session -- "$top/tests/win32/run-under-wine.sh" "$top/build/windows"

if [ "$(id -u)" -eq 0 ]; then
    echo "== the Debian package"
    "$top/tests/package/check_package.sh"
else
    echo "== the Debian package: skipped, installing it needs root"
fi
echo "== all tests passed"
