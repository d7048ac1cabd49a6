"""The clipboard on KDE Plasma's Wayland session, as a Wayland program pastes it: KWin with XWayland,
nested in Xvfb, a Wayland window (weston-terminal) beside the stopwatch, and wl-paste as the reader.

KWin 5.27 (Debian 12) takes an X11 program's new clipboard over to the Wayland side only while an X11
window is the active one. A copy made while a Wayland window is active is ignored, and it also spoils the
offer that was good until then: wl-paste still lists Qt's types, but reading hangs. The stopwatch must not
make such a late copy: the list copies its text as it gets the focus and as it loses it, and when a click
into another window takes the focus, KWin has activated that window before the list hears of it; on
Exit+Copy the clipboard keeper takes the text over, and once the window is gone that is too late. KWin 6
(Debian 13) takes every copy over, so there the rows hold either way.

Each row of the table is one way from the list's copy to a paste in the Wayland window. Before each, the
Wayland side copies a marker, so that what wl-paste reads can only be the program's copy, not an older
value. Every read has a bound of its own, as a faulty offer hangs the reader.
"""

import glob
import os
import re
import shutil
import signal
import socket
import subprocess
import time
import unittest

from vocabulary import TIME_LINE, press
from x11session import BOUND, XGRAB, Image, SessionTest, X11Session, stop, wait_for

MARKER = b"copied in the Wayland window before the stopwatch started"
HELD_SECONDS = 2.0
# A read from a good offer takes milliseconds; one that hangs stands for the fault.
READ_BOUND = BOUND / 6
WAYLAND_SOCKET = "wayland-0"
KWIN_ENDED = object()

# The programs this needs and the Debian packages (Debian 12 and 13 alike) that bring them.
PACKAGES = {"kwin_wayland": "kwin-wayland", "Xwayland": "xwayland", "weston-terminal": "weston",
            "wl-copy": "wl-clipboard", "wl-paste": "wl-clipboard"}
MISSING = sorted({package for program, package in PACKAGES.items() if not shutil.which(program)})


def process_start(pid):
    """The start time of a process (its identity with the pid, as pids are reused), None once it is gone or
    only a zombie that nobody reaps."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(") ", 1)[1].split()
    except (OSError, IndexError):
        return None
    return None if fields[0] in "ZX" else fields[19]


def descendants(pid):
    """The processes that pid has started and that still run, and theirs in turn, as (pid, start time)."""
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(") ", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, waiting = [], list(children.get(pid, []))
    while waiting:
        child = waiting.pop()
        start = process_start(child)
        if start is not None:
            found.append((child, start))
        waiting.extend(children.get(child, []))
    return found


def end_processes(processes):
    """Ends processes given as (pid, start time) that still run, and waits until they have gone."""
    def running():
        return [(pid, start) for pid, start in processes if process_start(pid) == start]
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid, _ in running():
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        try:
            wait_for(lambda: not running(), bound=10, what="the processes to end")
            return
        except AssertionError:
            pass
    raise AssertionError(f"processes {running()} would not end")


class KWinWaylandSession(X11Session):
    """Xvfb, with KWin's Wayland session nested in it (its output is a window of Xvfb's) and a maximised
    weston-terminal as the Wayland window. The session's display is KWin's XWayland, where the program
    runs as it does on a Plasma desktop; clicks go through Xvfb's pointer into KWin, which routes them as it
    does a user's, activating the window clicked."""

    def __init__(self):
        super().__init__(width=1280, height=1024, window_manager=None)
        self.kwin = None

    def set_up(self):
        super().set_up()
        self.host_env = dict(self.env)
        # KWin registers its services on a session bus: one of the session's own, not the user's.
        self.start_session_bus()
        self.start_kwin()
        self.display = self.wait_for_kwin(self.xwayland_display, "XWayland display")
        self.env.update(DISPLAY=self.display, WAYLAND_DISPLAY=WAYLAND_SOCKET, XDG_SESSION_TYPE="wayland",
                        XDG_CURRENT_DESKTOP="KDE")
        self.wait_for_kwin(self.wayland_socket_answers, "Wayland socket")
        # KWin 6 starts Xwayland only for the first X11 client; this first question is that client.
        self.wait_for_kwin(self.kwin_manages_x11, "window management on XWayland")
        self.output = self.wait_for_kwin(self.output_window, "output window in Xvfb")
        root = self.run("xwininfo", "-root")
        self.xwayland_size = tuple(int(re.search(rf"{name}: +(\d+)", root).group(1))
                                   for name in ("Width", "Height"))
        self.start_terminal()
        return self

    def start_kwin(self):
        self.kwin_log = os.path.join(self.runtime, "kwin.log")
        command = ["--xwayland", "--no-lockscreen", "--x11-display", self.display, "--width", str(self.width),
                   "--height", str(self.height), "--socket", WAYLAND_SOCKET]
        # Software rendering with QPainter: OpenGL here would be llvmpipe, a thread per core and slow on a
        # busy machine, and it shows the same windows.
        env = dict(self.env, KWIN_COMPOSE="Q")
        with open(self.kwin_log, "wb") as log:
            try:
                self.kwin = subprocess.Popen([shutil.which("kwin_wayland"), *command], env=env,
                                             stdin=subprocess.DEVNULL, stdout=log, stderr=log)
            except PermissionError:
                # Debian gives kwin_wayland a file capability (to raise its limits); a container without
                # that capability refuses to start such a file, so KWin runs from a copy without it.
                copy = shutil.copy(shutil.which("kwin_wayland"), os.path.join(self.runtime, "kwin_wayland"))
                self.kwin = subprocess.Popen([copy, *command], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                             stderr=log)
        self.processes.append(self.kwin)

    def wait_for_kwin(self, predicate, what):
        """Waits for a step of KWin's start; where it does not come, the test fails with KWin's state and
        the end of what it wrote, which says why."""
        try:
            found = wait_for(lambda: KWIN_ENDED if self.kwin.poll() is not None else predicate(),
                             what=f"KWin's {what}")
        except AssertionError:
            found = None
        if found is None or found is KWIN_ENDED:
            with open(self.kwin_log, "rb") as log:
                said = log.read().decode(errors="replace").strip().splitlines()[-15:]
            if self.kwin.poll() is not None:
                why = f"kwin_wayland ended with status {self.kwin.returncode} before its {what} was there"
            else:
                why = f"no {what} from kwin_wayland within {BOUND:.0f} s"
            raise AssertionError(f"KWin did not start: {why}; it wrote:\n" + "\n".join(said))
        return found

    def xwayland_display(self):
        """KWin's XWayland display: the one whose lock file KWin wrote with its own pid. KWin makes the
        display's socket and lock itself, at its start, even where it starts Xwayland only later."""
        for lock in glob.glob("/tmp/.X*-lock"):
            try:
                with open(lock) as file:
                    owner = file.read().strip()
            except OSError:
                continue
            if owner == str(self.kwin.pid):
                return ":" + re.fullmatch(r"/tmp/\.X(\d+)-lock", lock).group(1)
        return None

    def wayland_socket_answers(self):
        with socket.socket(socket.AF_UNIX) as probe:
            try:
                probe.connect(os.path.join(self.runtime, WAYLAND_SOCKET))
                return True
            except OSError:
                return False

    def kwin_manages_x11(self):
        try:
            root = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
            check = re.search(r"window id # (0x[0-9a-f]+)", root)
        except subprocess.TimeoutExpired:
            return False
        return bool(check) and "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run(
            "xprop", "-id", check.group(1), "_NET_SUPPORTING_WM_CHECK")

    def output_window(self):
        """KWin's output in Xvfb: the window that carries KWin's pid, with its place there."""
        ids = self.host("xdotool", "search", "--onlyvisible", "--pid", str(self.kwin.pid)).split()
        if not ids:
            return None
        info = self.host("xwininfo", "-id", ids[0])
        field = lambda name: int(re.search(rf"{name}: +(-?\d+)", info).group(1))
        return {"id": ids[0], "x": field("Absolute upper-left X"), "y": field("Absolute upper-left Y"),
                "width": field("Width"), "height": field("Height")}

    def start_terminal(self):
        # Maximised, it fills the output behind the stopwatch, so that every point outside the stopwatch's
        # window is a point of the Wayland window. Nothing is typed into it: cat stands in for a shell.
        terminal = subprocess.Popen(["weston-terminal", "--maximized", "--shell=/bin/cat"], env=self.env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        self.processes.append(terminal)
        # KWin's empty desktop is black (no wallpaper runs); the terminal's frame and title are light.
        def shown():
            if terminal.poll() is not None:
                raise AssertionError(f"weston-terminal ended with status {terminal.returncode}")
            return max(self.output_image().data) > 128
        wait_for(shown, what="the Wayland window on KWin's output")

    def host(self, *command):
        return subprocess.run(command, env=self.host_env, capture_output=True, timeout=BOUND).stdout.decode()

    def output_image(self):
        result = subprocess.run([XGRAB, "--ppm", self.output["id"], "0", "0", str(self.output["width"]),
                                 str(self.output["height"])], env=self.host_env, capture_output=True,
                                timeout=BOUND)
        if result.returncode != 0:
            raise AssertionError("could not read the pixels of KWin's output")
        return Image.from_ppm(result.stdout)

    def click_at(self, x, y, repeat=1, button=1):
        """Clicks at a point of KWin's screen (in XWayland's root coordinates) with Xvfb's pointer, which
        moves over KWin's output window."""
        scale_x = self.output["width"] / self.xwayland_size[0]
        scale_y = self.output["height"] / self.xwayland_size[1]
        host_x, host_y = round(self.output["x"] + x * scale_x), round(self.output["y"] + y * scale_y)
        command = ["xdotool", "mousemove", str(host_x), str(host_y), "click"]
        if repeat > 1:
            command += ["--repeat", str(repeat), "--delay", "30"]
        subprocess.run([*command, str(button)], env=self.host_env, check=True, capture_output=True, timeout=BOUND)

    def click_window(self, window, x, y, repeat=1, button=1):
        # XWayland's own pointer (XTEST there) would reach the program without KWin hearing of the click,
        # and KWin would activate nothing: a user's click comes through the compositor.
        info = self.run("xwininfo", "-id", window)
        field = lambda name: int(re.search(rf"{name}: +(-?\d+)", info).group(1))
        self.click_at(field("Absolute upper-left X") + x, field("Absolute upper-left Y") + y, repeat, button)

    def x11_active_window(self):
        """XWayland's _NET_ACTIVE_WINDOW: 0 while a Wayland window (or none) is the active one."""
        found = re.search(r"window id # (0x[0-9a-f]+)", self.run("xprop", "-root", "_NET_ACTIVE_WINDOW"))
        return int(found.group(1), 16) if found else 0

    # The clipboard, as a Wayland program sees it.
    def wayland_clipboard(self):
        """(succeeded, bytes) of wl-paste; a read that hangs beyond its bound fails."""
        try:
            result = subprocess.run(["wl-paste", "--no-newline", "--type", "text/plain;charset=utf-8"],
                                    env=self.env, capture_output=True, timeout=READ_BOUND)
        except subprocess.TimeoutExpired:
            self.last_wayland_read = f"the read hung for {READ_BOUND:.0f} s"
            return False, b""
        self.last_wayland_read = (f"status {result.returncode}, read {result.stdout[:80]!r}, "
                                  f"said {result.stderr.decode(errors='replace').strip()!r}")
        return result.returncode == 0, result.stdout

    def wayland_types(self):
        try:
            return self.run("wl-paste", "--list-types", timeout=READ_BOUND).split()
        except subprocess.TimeoutExpired:
            return "none: the list hung"

    def __exit__(self, *exc):
        # What KWin, the terminal and the bus started (Xwayland, the terminal's shell, services the bus
        # started on request) ends with them; should any outlive them, it is ended by its pid.
        started = [child for process in self.processes if process.poll() is None
                   for child in descendants(process.pid)]
        for process in reversed(self.processes):
            stop(process)
        try:
            end_processes(started)
        finally:
            super().__exit__(*exc)


def into_the_list(test, program):
    press(program, "list")
    # The list's copy as it gets the focus, made while the stopwatch is active.
    try:
        wait_for(test.list_on_the_x11_clipboard, what="the list copied")
    except AssertionError as timed_out:
        raise AssertionError(f"{timed_out}; X11 programs read {test.session.clipboard()!r}, the active window "
                             f"is {test.session.x11_active_window():#x}, the stopwatch's {program.window} at "
                             f"{program.geometry()}") from None


def into_the_display(test, program):
    press(program, "display")


def into_the_wayland_window(test, program):
    # A point of the maximised terminal far from the stopwatch's window, which is centred.
    x, y = test.session.xwayland_size[0] // 8, test.session.xwayland_size[1] * 7 // 8
    place = program.geometry()
    test.assertFalse(place["x"] - 50 <= x <= place["x"] + place["width"] + 50
                     and place["y"] - 50 <= y <= place["y"] + place["height"] + 50,
                     f"the stopwatch's window {place} is where the test clicks into the Wayland window")
    test.session.click_at(x, y)
    wait_for(lambda: not test.session.x11_active_window(), what="the Wayland window to be active")


def exit_copy(test, program):
    press(program, "Exit+Copy")
    test.assertEndsQuietly(program)
    wait_for(test.session.keeper_pids, what="the clipboard keeper")


class Case:
    """One row: the clicks after Start and Stop, in order, each a step(test, program)."""

    def __init__(self, name, *steps):
        self.name, self.steps = name, steps


@unittest.skipIf(MISSING and os.geteuid() != 0,
                 "needs KWin's Wayland session, XWayland, weston-terminal and wl-clipboard; missing Debian "
                 f"packages: {' '.join(MISSING)} (only root can install them)")
class PastedInAWaylandWindow(SessionTest):
    session_class = KWinWaylandSession

    CASES = [
        # The list's copies are all made while the stopwatch is active: out of the list within the window
        # first, then into the Wayland window, which copies nothing.
        Case("list_then_display_then_wayland_window", into_the_list, into_the_display, into_the_wayland_window),
        # Straight from the list into the Wayland window: the list loses the focus after KWin has
        # activated the other window.
        Case("list_then_wayland_window", into_the_list, into_the_wayland_window),
        # Exit+Copy with the Wayland window behind, which KWin activates as the stopwatch's window goes.
        Case("exit_copy_with_the_wayland_window_behind", exit_copy),
    ]

    def setUp(self):
        if MISSING:
            self.fail(f"missing Debian packages: {' '.join(MISSING)} (scripts/setup.sh test installs them)")
        super().setUp()

    def copy_in_the_wayland_window(self, data):
        # wl-copy in the foreground serves the copy itself, until another program's copy replaces it.
        copier = subprocess.Popen(["wl-copy", "--foreground"], env=self.session.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, copier)
        copier.stdin.write(data)
        copier.stdin.close()
        wait_for(lambda: self.session.wayland_clipboard() == (True, data), what="the marker on the clipboard")

    def assertPastedAndHeld(self, expected):
        """wl-paste reads expected, and still does some seconds later."""
        try:
            wait_for(lambda: self.session.wayland_clipboard() == (True, expected),
                     what="wl-paste to read the list")
        except AssertionError as timed_out:
            raise AssertionError(f"{timed_out}; the last read: {self.session.last_wayland_read}; "
                                 f"offered types: {self.session.wayland_types()}") from None
        read_since = time.monotonic()
        while True:
            read = self.session.wayland_clipboard()
            self.assertEqual(read, (True, expected), f"{self.session.last_wayland_read}, "
                             f"{time.monotonic() - read_since:.2f} s after the first good read")
            if time.monotonic() > read_since + HELD_SECONDS:
                return
            time.sleep(0.1)

    def check(self, case):
        self.copy_in_the_wayland_window(MARKER)
        program = self.launch()
        # The program moves its window to the centre once KWin has told the frame, which may come after the
        # window is shown; a click computed before the move would land beside the window.
        wait_for(lambda: self.centred(program), what="the window at its centred place")
        press(program, "Start")
        press(program, "Stop")
        for step in case.steps:
            step(self, program)
        # What an X11 program reads comes straight from the stopwatch (or its keeper), through its own queue
        # of X events: once it answers, it has handled the focus moves that came before.
        copied = wait_for(self.list_on_the_x11_clipboard,
                          what="the list on the clipboard as X11 programs read it")
        self.assertPastedAndHeld(copied)

    def centred(self, program):
        extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)", program.prop("_NET_FRAME_EXTENTS"))
        if not extents:
            return False
        left, right, top, bottom = (int(v) for v in extents.groups())
        width, height = self.session.xwayland_size
        place = program.geometry()
        return (place["x"], place["y"]) == ((width - (180 + left + right)) // 2 + left,
                                            (height - (180 + top + bottom)) // 2 + top)

    def list_on_the_x11_clipboard(self):
        """The list's text (one time) where an X11 program reads it from the clipboard, else None."""
        succeeded, text = self.session.clipboard()
        return text if succeeded and re.fullmatch(TIME_LINE, text) else None


def _row(case):
    return lambda self: self.check(case)


for _case in PastedInAWaylandWindow.CASES:
    setattr(PastedInAWaylandWindow, "test_" + _case.name, _row(_case))


if __name__ == "__main__":
    unittest.main()
