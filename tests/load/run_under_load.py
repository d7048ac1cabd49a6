#!/usr/bin/env python3
"""Runs the README's test command (scripts/test.sh) several times on a machine kept busy, and prints how
many runs were green, with the failing tests of each red run.

The load is chosen on the command line: busy processes per core, and optionally a second copy of the
end-to-end suite running beside each run (as another test run or a build would). Run only when asked; it is
not part of the test command itself.

  tests/load/run_under_load.py --runs 10 --busy-per-core 1
  tests/load/run_under_load.py --runs 5 --busy-per-core 1 --second-suite

The second suite runs `ctest -L e2e` in a test build of its own (build/load-e2e, made on the first use),
over and over until the run ends, so that it never shares a build folder with the run it loads.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# What a red run says about its failing tests: ctest's list, GoogleTest's and unittest's own lines.
FAILURE_LINES = [
    re.compile(r"^\s*\d+ - (\S+) \((?:Failed|Timeout|Not Run|SEGFAULT|Subprocess aborted)\)"),
    re.compile(r"^\[  FAILED  \] (\S+\.\S+)"),
    re.compile(r"^(?:FAIL|ERROR): (test_\S+ \(\S+\))"),
]


def failing_tests(log):
    found = []
    for line in log.splitlines():
        for pattern in FAILURE_LINES:
            match = pattern.match(line)
            if match and match.group(1) not in found:
                found.append(match.group(1))
    return found


def start_busy(count):
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(count)]


def in_session(session):
    """The processes of a session: a suite's ctest, its tests and every X server, window manager and program
    they started, which the tests' own clean-up would have ended."""
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[3]) == session:
                pids.append(int(entry))
    return pids


def end_all(processes):
    # Each leads a session of its own, which holds all it started: all of it goes, at once.
    for process in processes:
        for pid in in_session(process.pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        process.wait()


def prepare_second_suite():
    folder = os.path.join(TOP, "build", "load-e2e")
    print(f"== building the second end-to-end suite's own test build in {folder}", flush=True)
    subprocess.run(["cmake", "-S", TOP, "-B", folder, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder, "-j", str(os.cpu_count() or 1)], check=True,
                   stdout=subprocess.DEVNULL)
    return folder


def start_second_suite(folder, log):
    loop = f'while :; do ctest --test-dir "{folder}" -L e2e -j {os.cpu_count() or 1} >>"{log}" 2>&1; done'
    return subprocess.Popen(["sh", "-c", loop], start_new_session=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--busy-per-core", type=int, default=1)
    parser.add_argument("--second-suite", action="store_true")
    parser.add_argument("--command", default=os.path.join(TOP, "scripts", "test.sh"),
                        help="what to run each time (default: the README's test command)")
    options = parser.parse_args()

    second_build = prepare_second_suite() if options.second_suite else None
    logs = tempfile.mkdtemp(prefix="davlo-load-")
    cores = os.cpu_count() or 1
    print(f"== {options.runs} runs of {options.command}, {options.busy_per_core} busy process(es) per core "
          f"({cores} cores){', a second end-to-end suite beside' if second_build else ''}; logs in {logs}",
          flush=True)
    green = 0
    for run in range(1, options.runs + 1):
        busy = start_busy(options.busy_per_core * cores)
        beside = [start_second_suite(second_build, os.path.join(logs, f"second-{run}.log"))] if second_build else []
        started = time.monotonic()
        log_path = os.path.join(logs, f"run-{run}.log")
        with open(log_path, "w") as log:
            status = subprocess.run([options.command], stdout=log, stderr=subprocess.STDOUT).returncode
        seconds = time.monotonic() - started
        with open("/proc/loadavg") as loadavg:
            load = loadavg.read().split()[0]
        end_all(beside)
        for process in busy:
            process.kill()
            process.wait()
        if status == 0:
            green += 1
            print(f"run {run}: green in {seconds:.0f} s (load average {load})", flush=True)
        else:
            with open(log_path, errors="replace") as log:
                failed = failing_tests(log.read())
            print(f"run {run}: RED (status {status}) in {seconds:.0f} s (load average {load}): "
                  f"{', '.join(failed) or 'see ' + log_path}", flush=True)
    print(f"== {green} of {options.runs} runs green")
    return 0 if green == options.runs else 1


if __name__ == "__main__":
    sys.exit(main())
