#!/bin/sh
# Builds a release build and runs the benchmark: the real program against a bare Qt floor, in one X
# session. Options go to bench/run_bench.py, e.g. --long-minutes 0 to skip the ten-minute run. Counting
# system calls needs perf and, unless run as root, kernel.perf_event_paranoid <= 1; without it that row
# is left out.
#   scripts/bench.sh --click-parts [--clicks N]   splits each click's time into the X server's, the
#                                                 scheduler's and the program's part (bench/click_parts.py;
#                                                 root, or kernel.perf_event_paranoid <= -1)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" bench
. "$top/scripts/common.sh"
use_builds_folder "$top"
note "building the release build and the benchmark's floor (about 30 s the first time)"
cmake -S "$top" -B "$builds/bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$builds/bench" -j"$(nproc)" --target davlo-stopwatch bench_floor \
    bench_lap_cost bench_click_clock bench_clock_reads bench_bare_client xgrab xwaitmap xwmready >/dev/null
b=$builds/bench
if [ "${1:-}" = --click-parts ]; then
    shift
    DAVLO_XWMREADY=$b/tests/x11/xwmready exec python3 "$top/bench/click_parts.py" \
        "$b/app/davlo-stopwatch" "$b/bench/bench_click_clock" "$b/bench/bench_clock_reads.so" "$@"
fi
exec python3 "$top/bench/run_bench.py" "$b/app/davlo-stopwatch" "$b/bench/bench_floor" \
    "$b/bench/bench_lap_cost" "$b/tests/x11/xgrab" "$b/tests/x11/xwaitmap" "$b/bench/bench_click_clock" \
    "$b/bench/bench_clock_reads.so" "$b/bench/bench_bare_client" "$@"
