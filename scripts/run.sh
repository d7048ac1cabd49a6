#!/bin/sh
# Sets up what is missing, builds the stopwatch and starts it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
. "$top/scripts/common.sh"
use_builds_folder "$top"
if [ -x "$builds/release/app/davlo-stopwatch" ]; then
    note "building the stopwatch (a few seconds when little has changed)"
else
    note "building the stopwatch (about $((30 * 15 / $(nproc))) s the first time)"
fi
cmake -S "$top" -B "$builds/release" -DCMAKE_BUILD_TYPE=Release -DDAVLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$builds/release" -j"$(nproc)" >/dev/null
exec "$builds/release/app/davlo-stopwatch"
