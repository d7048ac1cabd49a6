"""The stopwatch's benchmark: the real program and a floor (a bare Qt 6 window with the same seven
widgets) measured side by side in one X session, in alternating rounds, each figure printed for both as
the median of its rounds, with their ratio and the spread of the rounds.

usage: run_bench.py PROGRAM FLOOR LAP_COST XGRAB XWAITMAP CLICK_CLOCK CLOCK_READS BARE_CLIENT
                    [--launches N] [--seconds S] [--rounds R] [--clicks C] [--long-minutes M]

Click to clock is the time from the X server's own time of a click (the release of the button, read
from the XInput2 raw event of an XTEST click) to the moment at which the handler of the clicked button
read the steady clock. The program's handler is not told anything: a shim preloaded into the measured
process (bench/ClockReads.cpp) writes down each clock read of its main thread through the C++ library,
and the first one after a click's server time is that click's handler reading the clock. The server
stamps its events in whole milliseconds of CLOCK_MONOTONIC, truncated, so its time alone may lie up to
1 ms before the true moment. The driver also notes, on the same clock, the moment just before it sent
the release, and the server cannot have stamped the release before that: a click's time is the later of
the two. Each figure may still be a little longer than the true one (by the time the request takes to
reach the server), never shorter. The figures from the whole milliseconds alone are printed beside.
Beside the two goes a bare X client (bench/BareClient.cpp: no toolkit, one thread, reading the clock as
soon as the release reaches it): what this machine's X server and scheduler allow any client.
"""

import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "x11"))
from x11session import LEFT_BUTTON, RIGHT_BUTTON, X11Session, stop, wait_for  # noqa: E402

SAMPLE_SECONDS = 3  # The window in which the display's updates are counted, apart from the CPU window.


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
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS"):
                return int(line.split()[1])
    return 0


def syscalls_during(pid, seconds):
    """Starts counting the system calls of all the process's threads for that long (perf, a kernel
    counter: the process is not traced). Returns a function that gives the count, or None without perf."""
    if not shutil.which("perf"):
        return lambda: None
    counter = subprocess.Popen(["perf", "stat", "-x", ",", "-e", "raw_syscalls:sys_enter", "-p", str(pid),
                                "--", "sleep", str(seconds)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def result():
        _, err = counter.communicate()
        for line in err.splitlines():
            fields = line.split(",")
            if len(fields) > 2 and fields[2].startswith("raw_syscalls:sys_enter"):
                try:
                    return int(fields[0])
                except ValueError:
                    return None
        return None
    return result


class Subject:
    def __init__(self, name, command, title, running_command, start_click, lap_point):
        self.name, self.command, self.title = name, command, title
        self.running_command = running_command
        self.start_click = start_click  # Whether a click on the left place starts its display.
        self.lap_point = lap_point  # Where a click reaches a handler that reads the clock, while running.

    def launch(self, session, running=False, env=None):
        process = subprocess.Popen(self.running_command if running else self.command, env=env or session.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = wait_for(lambda: (session.run("xdotool", "search", "--all", "--onlyvisible", "--pid",
                                               str(process.pid), "--name", self.title).split() or [None])[0],
                          what=f"the {self.name} window")
        if running and self.start_click:
            session.run("xdotool", "mousemove", "--window", window, str(LEFT_BUTTON[0]), str(LEFT_BUTTON[1]),
                        "click", "1", check=True)
        return process, window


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
    stop(process)
    return (mapped - started) * 1000


# GNOME's own setting: Qt then reads the desktop's settings through GTK 3 (its gtk3 platform theme).
GNOME = {"XDG_CURRENT_DESKTOP": "GNOME"}
GTK3_THEME = glob.glob("/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so")


# Start-up has settled: the program stops following its window's placement once the window manager has
# left the frame alone for 2 s, and that is its last wake-up until the user acts.
SETTLE_SECONDS = 3.5


def settled_rss(session, subject, running=False, env=None):
    """Resident memory of a new process of the subject once start-up has settled (idle) or once it has
    run for a while; the process is ended afterwards."""
    process, _ = subject.launch(session, running=running, env=env)
    time.sleep(2 if running else SETTLE_SECONDS)
    rss = rss_kib(process.pid)
    stop(process)
    return rss


def theme_memory(session, subject):
    """Resident memory idle and running under GNOME's setting, in a session where GTK has run before."""
    env = dict(session.env, **GNOME)
    return {"theme_rss": settled_rss(session, subject, env=env),
            "theme_running_rss": settled_rss(session, subject, running=True, env=env)}


def first_start_memory(subject):
    """Resident memory of the first program under GNOME's setting in a new X session, where GTK's start
    has not yet left its findings about the display's OpenGL on the root window."""
    with X11Session() as session:
        return settled_rss(session, subject, env=dict(session.env, **GNOME))


def idle_figures(session, subject, seconds):
    process, _ = subject.launch(session)
    time.sleep(SETTLE_SECONDS)
    rss = rss_kib(process.pid)
    before = context_switches(process.pid)
    cpu_before = cpu_seconds(process.pid)
    time.sleep(seconds)
    switches = (context_switches(process.pid) - before) / seconds
    cpu = (cpu_seconds(process.pid) - cpu_before) / seconds
    stop(process)
    return {"rss": rss, "idle_switches": switches, "idle_cpu": cpu * 1000}


def running_figures(session, subject, seconds, xgrab):
    """CPU, the X server's CPU, system calls and context switches over a window in which nothing else
    looks at the display; then, apart, how many updates the display shows per second."""
    server = session.processes[0].pid
    process, window = subject.launch(session, running=True)
    time.sleep(1)
    counted = syscalls_during(process.pid, seconds)
    before_cpu, before_server = cpu_seconds(process.pid), cpu_seconds(server)
    before_switches = context_switches(process.pid)
    time.sleep(seconds)
    cpu = (cpu_seconds(process.pid) - before_cpu) / seconds
    server_cpu = (cpu_seconds(server) - before_server) / seconds
    switches = (context_switches(process.pid) - before_switches) / seconds
    syscalls = counted()
    rss = rss_kib(process.pid)
    shown = int(session.run(xgrab, "--count", str(SAMPLE_SECONDS), window, "10", "10", "160", "33").split()[0])
    stop(process)
    updates = shown / SAMPLE_SECONDS
    per_update = lambda per_second: per_second / updates if updates else float("nan")
    figures = {"updates": updates, "cpu": cpu * 1000, "server_cpu": server_cpu * 1000, "switches": switches,
               "switches_per_update": per_update(switches), "running_rss": rss}
    if syscalls is not None:
        figures["syscalls_per_update"] = per_update(syscalls / seconds)
    return figures


def clicks_and_reads(session, subject, count, click_clock, clock_reads, watch=None):
    """Clicks the running subject COUNT times and pairs each click with its handler's clock read. Returns
    a list of (server time, the later of the server time and the driver's send, the read or None), all in
    nanoseconds of CLOCK_MONOTONIC, and whether the driver lacked real-time priority. watch, if given, is
    called with the subject's pid before the clicks and returns what to call after them."""
    log = tempfile.NamedTemporaryFile(prefix="davlo-clock-reads-", delete=False)
    log.close()
    env = dict(session.env, LD_PRELOAD=clock_reads, DAVLO_CLOCK_READS=log.name)
    process, window = subject.launch(session, running=True, env=env)
    time.sleep(0.5)
    watched = watch(process.pid) if watch else None
    driver = subprocess.run([click_clock, window, str(subject.lap_point[0]), str(subject.lap_point[1]),
                             str(count), "40"], env=session.env, capture_output=True, text=True, check=True)
    time.sleep(0.2)
    if watched:
        watched()
    stop(process)
    with open(log.name) as f:
        reads = sorted(int(line) for line in f if line.strip())
    os.unlink(log.name)
    now_ms = time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1_000_000
    clicks = []
    for line in driver.stdout.splitlines():
        server, sent = (int(field) for field in line.split())
        # The server's time is a 32-bit count of milliseconds; place it next to ours.
        server_ns = (now_ms - ((now_ms - server) % (1 << 32))) * 1_000_000
        if sent >= server_ns + 1_000_000:
            raise SystemExit("the click driver's clock is ahead of the X server's: the server is not stamping "
                             "events with CLOCK_MONOTONIC, so its times cannot be compared with the reads")
        clicks.append((server_ns, max(server_ns, sent)))
    paired = []
    for i, (server_ns, begin) in enumerate(clicks):
        # The handler cannot read the clock before the driver sent the click, nor after the next was sent.
        end = clicks[i + 1][1] if i + 1 < len(clicks) else float("inf")
        paired.append((server_ns, begin, next((r for r in reads if begin <= r < end), None)))
    return paired, "no real-time priority" in driver.stderr


def click_latencies(session, subject, count, click_clock, clock_reads):
    """Milliseconds from each click's time to its handler's clock read, bounded by the driver's send and
    from the server's whole milliseconds alone; how many clicks had no read; whether the driver lacked
    real-time priority."""
    paired, no_real_time = clicks_and_reads(session, subject, count, click_clock, clock_reads)
    read = [(server_ns, begin, r) for server_ns, begin, r in paired if r is not None]
    latencies = {"bounded": [(r - begin) / 1e6 for _, begin, r in read],
                 "server_ms": [(r - server_ns) / 1e6 for server_ns, _, r in read]}
    return latencies, len(paired) - len(read), no_real_time


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, round(fraction * len(ordered)) - 1))] if ordered else float("nan")


def ratio_text(program, floor):
    if floor:
        return f"{program / floor:.2f}"
    return "n/a" if program else "1.00"


def row(name, program, floor, unit, precision=1, spread=None):
    line = f"{name:<44} {program:>10.{precision}f} {floor:>10.{precision}f} {ratio_text(program, floor):>7}  {unit:<6}"
    if spread:
        line += f"  {spread}"
    print(line)


def median_row(name, key, rounds, unit, precision=1):
    """The medians of the rounds, their ratio, and the spread: each side's range and the range of the
    ratios of the rounds, paired as they ran."""
    program = [r[key] for r in rounds["program"] if key in r]
    floor = [r[key] for r in rounds["floor"] if key in r]
    if not program or not floor:
        return
    pm, fm = statistics.median(program), statistics.median(floor)
    ratios = [p / f for p, f in zip(program, floor) if f]
    spread = f"program {min(program):.{precision}f}-{max(program):.{precision}f}, " \
             f"floor {min(floor):.{precision}f}-{max(floor):.{precision}f}"
    if ratios:
        spread += f", ratio {min(ratios):.2f}-{max(ratios):.2f}"
    row(name, pm, fm, unit, precision, spread)
    return pm, fm


LATENCY_FIGURES = (("median", lambda v: statistics.median(v) if v else float("nan")),
                   ("p99", lambda v: percentile(v, 0.99)), ("max", lambda v: max(v) if v else float("nan")))


def latency_rows(label, latencies):
    program, floor = latencies["program"], latencies["floor"]
    for name, pick in LATENCY_FIGURES:
        row(f"click to clock {label}, {name}", pick(program["bounded"]), pick(floor["bounded"]), "ms", 2,
            f"from the server's whole ms alone: program {pick(program['server_ms']):.2f}, "
            f"floor {pick(floor['server_ms']):.2f}")
    bare = latencies["bare"]["bounded"]
    if bare:
        figures = ", ".join(f"{name} {pick(bare):.2f}" for name, pick in LATENCY_FIGURES)
        print(f"{'  the same for a bare X client':<44} {figures} ms")


def busy_loops(count):
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(count)]


def main():
    parser = argparse.ArgumentParser()
    for name in ("program", "floor", "lap_cost", "xgrab", "xwaitmap", "click_clock", "clock_reads", "bare_client"):
        parser.add_argument(name)
    parser.add_argument("--launches", type=int, default=12)
    parser.add_argument("--seconds", type=float, default=8)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--clicks", type=int, default=100, help="clicks per subject per round, idle and loaded")
    parser.add_argument("--long-minutes", type=float, default=10)
    parser.add_argument("--skip-lap-cost", action="store_true")
    options = parser.parse_args()
    os.environ.setdefault("DAVLO_XWMREADY", os.path.join(os.path.dirname(options.xwaitmap), "xwmready"))

    program = Subject("stopwatch", [options.program], "^DAVLO StopWatch$", [options.program], True, RIGHT_BUTTON)
    floor = Subject("floor", [options.floor], "^Floor StopWatch$", [options.floor, "--running"], False,
                    LEFT_BUTTON)
    subjects = {"program": program, "floor": floor}
    bare = Subject("bare X client", [options.bare_client], "^Bare X client$", [options.bare_client], False,
                   (90, 90))
    clicked = dict(subjects, bare=bare)

    if not options.skip_lap_cost:
        print("== lap cost with a long list (offscreen, the real controller on the real widgets)")
        sys.stdout.flush()
        subprocess.run([options.lap_cost], check=True, stderr=subprocess.DEVNULL)

    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    print(f"\n== the program against the floor, in one X session (Xvfb + openbox); "
          f"{os.cpu_count()} cores, load average {' '.join(load)} at the start")
    sys.stdout.flush()
    with X11Session() as session:
        launches = {"program": [], "floor": []}
        for _ in range(options.launches):
            for key, subject in subjects.items():
                launches[key].append(launch_time(session, subject, options.xwaitmap))
        # Alternating rounds, each figure the median of its rounds, so that a passing disturbance of the
        # machine falls on both sides.
        rounds = {"program": [], "floor": []}
        latencies = {condition: {key: {"bounded": [], "server_ms": []} for key in clicked}
                     for condition in ("idle", "loaded")}
        missed = {key: 0 for key in clicked}
        no_real_time = False

        def measure_clicks(condition):
            nonlocal no_real_time
            for key, subject in clicked.items():
                values, lost, no_rt = click_latencies(session, subject, options.clicks, options.click_clock,
                                                      options.clock_reads)
                for kind, measured in values.items():
                    latencies[condition][key][kind] += measured
                missed[key] += lost
                no_real_time |= no_rt

        if GTK3_THEME:
            # The rows under GNOME's setting are about a session where GTK has run before: the first GTK
            # start of a session probes OpenGL and leaves its findings on the root window. The floor
            # (which lets GTK probe) is measured once first, its figures dropped, so that no round meets
            # that start.
            theme_memory(session, floor)
        for _ in range(options.rounds):
            figures = {key: {} for key in subjects}
            for key, subject in subjects.items():
                figures[key].update(idle_figures(session, subject, options.seconds))
            for key, subject in subjects.items():
                figures[key].update(running_figures(session, subject, options.seconds, options.xgrab))
            if GTK3_THEME:
                for key, subject in subjects.items():
                    figures[key].update(theme_memory(session, subject))
            measure_clicks("idle")
            for key in subjects:
                rounds[key].append(figures[key])
        # Under load: one busy process per core, the driver at real-time priority.
        loops = busy_loops(os.cpu_count())
        try:
            time.sleep(1)
            for _ in range(2):
                measure_clicks("loaded")
        finally:
            for loop in loops:
                stop(loop)

        print(f"{'figure':<44} {'program':>10} {'floor':>10} {'ratio':>7}  {'unit':<6}  spread of "
              f"{options.rounds} rounds")
        row(f"launch to window mapped, median of {options.launches}", statistics.median(launches["program"]),
            statistics.median(launches["floor"]), "ms", 1,
            f"program {min(launches['program']):.1f}-{max(launches['program']):.1f}, "
            f"floor {min(launches['floor']):.1f}-{max(launches['floor']):.1f}")
        median_row("resident memory, idle", "rss", rounds, "KiB", 0)
        median_row("context switches per second, idle", "idle_switches", rounds, "/s", 2)
        median_row("CPU per second, idle", "idle_cpu", rounds, "ms/s", 2)
        median_row("display updates shown per second, running", "updates", rounds, "/s")
        median_row("CPU per second, running", "cpu", rounds, "ms/s", 2)
        median_row("X server CPU per second, running", "server_cpu", rounds, "ms/s", 2)
        median_row("system calls per update, running", "syscalls_per_update", rounds, "", 1)
        median_row("context switches per second, running", "switches", rounds, "/s")
        median_row("context switches per update, running", "switches_per_update", rounds, "", 2)
        median_row("resident memory, running", "running_rss", rounds, "KiB", 0)
        median_row("resident memory, idle, GNOME's GTK 3 theme", "theme_rss", rounds, "KiB", 0)
        median_row("resident memory, running, GNOME's GTK 3 theme", "theme_running_rss", rounds, "KiB", 0)
        if GTK3_THEME:
            row("resident memory, first start in a session, GTK 3", first_start_memory(program),
                first_start_memory(floor), "KiB", 0)
        latency_rows("idle", latencies["idle"])
        latency_rows(f"with {os.cpu_count()} busy processes", latencies["loaded"])
        counts = {key: (len(latencies["idle"][key]["bounded"]), len(latencies["loaded"][key]["bounded"]))
                  for key in subjects}
        print(f"(clicks measured idle/loaded: program {counts['program'][0]}/{counts['program'][1]}, "
              f"floor {counts['floor'][0]}/{counts['floor'][1]}; without a clock read: program "
              f"{missed['program']}, floor {missed['floor']}"
              f"{'; the driver had no real-time priority' if no_real_time else ''})")
        sys.stdout.flush()

        if options.long_minutes > 0:
            long = {}
            for key, subject in subjects.items():
                process, _ = subject.launch(session, running=True)
                time.sleep(2)
                start = rss_kib(process.pid)
                time.sleep(options.long_minutes * 60)
                long[key] = (start, rss_kib(process.pid))
                stop(process)
            minutes = f"{options.long_minutes:g} min"
            row(f"resident memory growth over {minutes} running", long["program"][1] - long["program"][0],
                long["floor"][1] - long["floor"][0], "KiB", 0)
            row(f"resident memory after {minutes} running", long["program"][1], long["floor"][1], "KiB", 0)


if __name__ == "__main__":
    main()
