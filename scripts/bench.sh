#!/bin/sh
# Builds a release build and runs the benchmark: the real program against a bare Qt floor, in one X
# session. Options go to bench/run_bench.py, e.g. --long-minutes 0 to skip the ten-minute run. Counting
# system calls needs perf and, unless run as root, kernel.perf_event_paranoid <= 1; without it that row
# is left out.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" test
cmake -S "$top" -B "$top/build/bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build/bench" -j"$(nproc)" --target davlo-stopwatch davlo-clipboard-keeper bench_floor \
    bench_lap_cost bench_click_clock bench_clock_reads xgrab xwaitmap >/dev/null
b=$top/build/bench
exec python3 "$top/bench/run_bench.py" "$b/app/davlo-stopwatch" "$b/bench/bench_floor" \
    "$b/bench/bench_lap_cost" "$b/tests/e2e/xgrab" "$b/tests/e2e/xwaitmap" "$b/bench/bench_click_clock" \
    "$b/bench/bench_clock_reads.so" "$@"
