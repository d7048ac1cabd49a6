"""Where a click's time goes on its way to the program's clock read: the program is clicked as in the
benchmark while perf traces the scheduler and the system calls of its main thread and of Qt's X reader
thread, and each click is split into four parts:

  server to reader   from the click's time to the reader's last read of the X connection before it
                     woke the main thread for the click (the X server's delivery, and the reader's wake)
  reader to wake     from that read to the reader waking the main thread
  wake to main       from that wake to the main thread's return from its wait (the scheduler)
  main's work        from that return to the handler's clock read (Qt's delivery and the program)

usage: click_parts.py PROGRAM CLICK_CLOCK CLOCK_READS [--clicks N] [--slowest K]

Needs perf (scripts/setup.sh bench) and the right to trace: root, or kernel.perf_event_paranoid <= -1.
"""

import argparse
import bisect
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from run_bench import RIGHT_BUTTON, Subject, X11Session, clicks_and_reads, percentile  # noqa: E402

PARTS = ("server to reader", "reader to wake", "wake to main", "main's work")


def threads_of(pid):
    names = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/comm") as f:
            names[int(task)] = f.read().strip()
    return names


def traced(pid, data, threads):
    """Starts perf on the two threads; returns what stops it."""
    main, reader = pid, next(t for t, name in threads.items() if name == "QXcbEventQueue")
    ours = f"common_pid == {main} || common_pid == {reader}"
    perf = subprocess.Popen(["perf", "record", "-q", "-a", "-k", "CLOCK_MONOTONIC", "-o", data,
                             "-e", "sched:sched_waking", "--filter", f"pid == {main}",
                             "-e", "syscalls:sys_exit_poll", "--filter", ours,
                             "-e", "syscalls:sys_exit_recvmsg", "--filter", f"common_pid == {reader}"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)  # perf takes a moment to start tracing.

    def finish():
        perf.send_signal(2)
        perf.wait()
    return finish


def events(data):
    """(time in ns, thread, event name, the event's text), in time order."""
    out = subprocess.run(["perf", "script", "-i", data, "-F", "tid,time,event,trace"], capture_output=True,
                         text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        fields = line.split(None, 3)
        if len(fields) < 3 or not fields[1].endswith(":"):
            continue
        found.append((round(float(fields[1][:-1]) * 1e9), int(fields[0]), fields[2].rstrip(":"),
                      fields[3] if len(fields) > 3 else ""))
    found.sort()
    return found


def split(begin, read, trace, times, main, reader):
    """The four parts of one click in ms, or None where the trace lacks a step."""
    window = trace[bisect.bisect_left(times, begin):bisect.bisect_right(times, read)]

    def last(before, match):
        return max((t for t, tid, name, text in window if t <= before and match(tid, name, text)), default=None)

    woke = last(read, lambda tid, name, _: tid == main and name == "syscalls:sys_exit_poll")
    waked = woke and last(woke, lambda tid, name, _: tid == reader and name == "sched:sched_waking")
    got = waked and last(waked, lambda tid, name, _: tid == reader and name == "syscalls:sys_exit_recvmsg")
    if not got:
        return None
    return ((got - begin) / 1e6, (waked - got) / 1e6, (woke - waked) / 1e6, (read - woke) / 1e6)


def main():
    parser = argparse.ArgumentParser()
    for name in ("program", "click_clock", "clock_reads"):
        parser.add_argument(name)
    parser.add_argument("--clicks", type=int, default=300)
    parser.add_argument("--slowest", type=int, default=10)
    options = parser.parse_args()
    program = Subject("stopwatch", [options.program], "^DAVLO StopWatch$", [options.program], True,
                      RIGHT_BUTTON)
    data = tempfile.NamedTemporaryFile(prefix="davlo-click-parts-", suffix=".data", delete=False).name
    seen = {}

    def watch(pid):
        seen["threads"] = threads_of(pid)
        seen["pid"] = pid
        return traced(pid, data, seen["threads"])

    try:
        with X11Session() as session:
            paired, _ = clicks_and_reads(session, program, options.clicks, options.click_clock,
                                         options.clock_reads, watch)
        trace = events(data)
    finally:
        os.unlink(data)
    times = [t for t, *_ in trace]
    main_thread = seen["pid"]
    reader = next(t for t, name in seen["threads"].items() if name == "QXcbEventQueue")
    rows = []
    for _, begin, read in paired:
        if read is not None:
            rows.append(((read - begin) / 1e6, split(begin, read, trace, times, main_thread, reader)))
    whole = [total for total, _ in rows]
    parted = [parts for _, parts in rows if parts]
    print(f"{len(rows)} clicks read, {len(parted)} of them split; click to clock median "
          f"{statistics.median(whole):.2f}, p99 {percentile(whole, 0.99):.2f}, max {max(whole):.2f} ms")
    print(f"{'part':<18} {'median':>8} {'p99':>8} {'max':>8}  ms")
    for i, name in enumerate(PARTS):
        values = [parts[i] for parts in parted]
        print(f"{name:<18} {statistics.median(values):>8.3f} {percentile(values, 0.99):>8.3f} "
              f"{max(values):>8.3f}")
    print(f"\nthe {options.slowest} slowest clicks: " + " | ".join(PARTS))
    for total, parts in sorted(rows, key=lambda row: -row[0])[:options.slowest]:
        print(f"{total:6.2f}  " + ("  ".join(f"{p:6.2f}" for p in parts) if parts else "(not split)"))


if __name__ == "__main__":
    main()
