#!/bin/sh
# Sets up what is missing, builds the stopwatch and starts it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DDAVLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$top/build/release" -j"$(nproc)" >/dev/null
exec "$top/build/release/app/davlo-stopwatch"
