"""The stopwatch's benchmark: the real program and a floor (a bare Qt 6 window with the same seven
widgets) measured side by side in one X session, in alternating runs, each figure printed for both with
their ratio.

usage: run_bench.py PROGRAM FLOOR LAP_COST XGRAB XWAITMAP [--launches N] [--seconds S] [--rounds R]
                    [--long-minutes M]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from x11session import LEFT_BUTTON, X11Session, stop, wait_for  # noqa: E402

def cpu_seconds(pid):
    """CPU time of all the process's threads, to the nanosecond (schedstat), not in clock ticks."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total / 1e9


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS"):
                return int(line.split()[1])
    return 0


class Subject:
    def __init__(self, name, command, title, running_command=None):
        self.name, self.command, self.title = name, command, title
        self.running_command = running_command or command

    def launch(self, session, running=False):
        process = subprocess.Popen(self.running_command if running else self.command, env=session.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = wait_for(lambda: (session.run("xdotool", "search", "--all", "--onlyvisible", "--pid",
                                               str(process.pid), "--name", self.title).split() or [None])[0],
                          what=f"the {self.name} window")
        return process, window

    @staticmethod
    def end(process):
        stop(process)


def launch_time(session, subject, waitmap):
    watcher = subprocess.Popen([waitmap], env=session.env, stdout=subprocess.PIPE, text=True)
    assert watcher.stdout.readline() == "ready\n"
    started = time.monotonic()
    process = subprocess.Popen(subject.command, env=session.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    mapped = float(watcher.stdout.readline())
    watcher.wait()
    wait_for(lambda: session.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(process.pid),
                                 "--name", subject.title).strip(), what="the window")
    Subject.end(process)
    return (mapped - started) * 1000


def idle_figures(session, subject, seconds):
    process, _ = subject.launch(session)
    time.sleep(2)  # Let start-up settle before looking.
    rss = rss_kib(process.pid)
    before = context_switches(process.pid)
    cpu_before = cpu_seconds(process.pid)
    time.sleep(seconds)
    switches = (context_switches(process.pid) - before) / seconds
    cpu = (cpu_seconds(process.pid) - cpu_before) / seconds
    Subject.end(process)
    return rss, switches, cpu


def running_figures(session, subject, seconds, xgrab, start_click):
    process, window = subject.launch(session, running=True)
    if start_click:
        session.run("xdotool", "mousemove", "--window", window, str(LEFT_BUTTON[0]), str(LEFT_BUTTON[1]),
                    "click", "1", check=True)
    time.sleep(1)
    before_cpu, before_switches = cpu_seconds(process.pid), context_switches(process.pid)
    counted = session.run(xgrab, "--count", str(seconds), window, "10", "10", "160", "33").split()
    cpu = (cpu_seconds(process.pid) - before_cpu) / seconds
    switches = (context_switches(process.pid) - before_switches) / seconds
    rss = rss_kib(process.pid)
    Subject.end(process)
    return int(counted[0]) / seconds, cpu, switches, rss


def long_run_rss(session, subject, minutes, start_click):
    process, window = subject.launch(session, running=True)
    if start_click:
        session.run("xdotool", "mousemove", "--window", window, str(LEFT_BUTTON[0]), str(LEFT_BUTTON[1]),
                    "click", "1", check=True)
    time.sleep(2)
    start = rss_kib(process.pid)
    time.sleep(minutes * 60)
    end = rss_kib(process.pid)
    Subject.end(process)
    return start, end


def row(name, program, floor, unit, precision=1):
    ratio = f"{program / floor:.2f}" if floor else ("n/a" if program else "1.00")
    print(f"{name:<42} {program:>12.{precision}f} {floor:>12.{precision}f} {ratio:>8}  {unit}")


def main():
    parser = argparse.ArgumentParser()
    for name in ("program", "floor", "lap_cost", "xgrab", "xwaitmap"):
        parser.add_argument(name)
    parser.add_argument("--launches", type=int, default=12)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--long-minutes", type=float, default=10)
    options = parser.parse_args()
    os.environ.setdefault("DAVLO_XWMREADY", os.path.join(os.path.dirname(options.xwaitmap), "xwmready"))

    program = Subject("stopwatch", [options.program], "^DAVLO StopWatch$")
    floor = Subject("floor", [options.floor], "^Floor StopWatch$", [options.floor, "--running"])

    print("== lap cost with a long list (offscreen, the real controller on the real widgets)")
    sys.stdout.flush()
    subprocess.run([options.lap_cost], check=True, stderr=subprocess.DEVNULL)

    with X11Session() as session:
        print("\n== the program against the floor, in one X session (Xvfb + openbox)")
        launches = {program.name: [], floor.name: []}
        for _ in range(options.launches):
            for subject in (program, floor):
                launches[subject.name].append(launch_time(session, subject, options.xwaitmap))
        # Alternating rounds, each figure the median of its rounds, so that a passing disturbance of the
        # machine falls on both sides.
        idle_rounds = {program.name: [], floor.name: []}
        running_rounds = {program.name: [], floor.name: []}
        for _ in range(options.rounds):
            for subject in (program, floor):
                idle_rounds[subject.name].append(idle_figures(session, subject, options.seconds))
            for subject, click in ((program, True), (floor, False)):
                running_rounds[subject.name].append(
                    running_figures(session, subject, options.seconds, options.xgrab, click))
        median = lambda rounds: [statistics.median(values) for values in zip(*rounds)]
        idle = {name: median(rounds) for name, rounds in idle_rounds.items()}
        running = {name: median(rounds) for name, rounds in running_rounds.items()}

        print(f"{'figure':<42} {'program':>12} {'floor':>12} {'ratio':>8}")
        row(f"launch to window mapped, median of {options.launches}", statistics.median(launches[program.name]),
            statistics.median(launches[floor.name]), "ms")
        row("resident memory, idle", idle[program.name][0], idle[floor.name][0], "KiB", 0)
        row("context switches per second, idle", idle[program.name][1], idle[floor.name][1], "/s", 2)
        row("CPU per second, idle", idle[program.name][2] * 1000, idle[floor.name][2] * 1000, "ms/s", 2)
        row("display updates shown per second, running", running[program.name][0], running[floor.name][0], "/s")
        row("CPU per second, running", running[program.name][1] * 1000, running[floor.name][1] * 1000, "ms/s")
        row("context switches per second, running", running[program.name][2], running[floor.name][2], "/s")
        row("resident memory, running", running[program.name][3], running[floor.name][3], "KiB", 0)
        sys.stdout.flush()

        if options.long_minutes > 0:
            long = {program.name: long_run_rss(session, program, options.long_minutes, True),
                    floor.name: long_run_rss(session, floor, options.long_minutes, False)}
            minutes = f"{options.long_minutes:g} min"
            row(f"resident memory growth over {minutes} running", long[program.name][1] - long[program.name][0],
                long[floor.name][1] - long[floor.name][0], "KiB", 0)
            row(f"resident memory after {minutes} running", long[program.name][1], long[floor.name][1], "KiB", 0)


if __name__ == "__main__":
    main()
