"""Clicks and keys as users give them on a busy machine: arriving in batches while the program is held up,
under load, and keys that must not move the focus. Also how the program starts, or silently does not, in
the environments a desktop session may hand it."""

import os
import re
import signal
import socket
import subprocess
import time
from contextlib import contextmanager

from x11session import (BINARY, BOUND, DISPLAY, LEFT_BUTTON, LIST, RIGHT_BUTTON, SessionTest, Stopwatch, X11Session,
                        wait_for)
from vocabulary import TIME_LINE, press

REFUSED_XLIB_DISPLAY = os.environ.get("DAVLO_REFUSED_XLIB_DISPLAY", "refused_xlib_display.so")


class InputTest(SessionTest):
    def close_box(self, program):
        """Clicks openbox's close button, at the right end of the title bar."""
        geometry = program.geometry()
        left, right, top, bottom = (int(v) for v in re.search(
            r"= (\d+), (\d+), (\d+), (\d+)", program.prop("_NET_FRAME_EXTENTS")).groups())
        x = geometry["x"] + 180 + right - 10
        y = geometry["y"] - top // 2
        self.session.run("xdotool", "mousemove", str(x), str(y), "click", "1", check=True)

    def place(self, program, point):
        scale = program.scale()
        return [str(round(point[0] * scale)), str(round(point[1] * scale))]

    @contextmanager
    def held_up(self, program):
        """Keeps the program from running while the block gives input: it all arrives in one batch."""
        os.kill(program.process.pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.kill(program.process.pid, signal.SIGCONT)

    def clicks(self, program, points, delay_ms=120):
        """Clicks each point in turn, delay_ms apart, as one xdotool command."""
        command = ["xdotool"]
        for i, point in enumerate(points):
            if i:
                command += ["sleep", str(delay_ms / 1000)]
            command += ["mousemove", "--window", program.window, *self.place(program, point), "click", "1"]
        self.session.run(*command, check=True)

    def listed(self, program):
        """The list's text, read as a user gets it: clicking into the list copies it."""
        self.session.set_clipboard(b"marker")
        press(program, "list")
        wait_for(lambda: self.session.clipboard() != (True, b"marker"), what="the list copied")
        return self.session.clipboard()[1]

    def runs(self, program):
        """Whether the display is counting: it changes within a generous number of refresh periods."""
        first = program.display_pixels()
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            if program.display_pixels() != first:
                return True
            time.sleep(0.03)
        return False


class BatchedClicks(InputTest):
    """Each batch gives the outcome that the same clicks given slowly give."""

    def test_batched_clicks_act_on_what_the_previous_click_left(self):
        rows = [
            # what, clicks first given slowly, the batch, the check
            ("left place twice from Ready: started, then stopped", [], [LEFT_BUTTON, LEFT_BUTTON], "stopped"),
            ("left place twice while running: stopped, then cleared", [LEFT_BUTTON], [LEFT_BUTTON, LEFT_BUTTON],
             "cleared"),
            ("left then right place from Ready: running with one lap", [], [LEFT_BUTTON, RIGHT_BUTTON], "lapped"),
            ("Stop then the right place: Exit+Copy, no lap after the final line", [LEFT_BUTTON],
             [LEFT_BUTTON, RIGHT_BUTTON], "exited"),
        ]
        for what, slowly, batch, outcome in rows:
            for delay_ms in (120, 0):
                with self.subTest(what, delay_ms=delay_ms):
                    self.session.set_clipboard(b"before")
                    with self.launched() as program:
                        ready_display = program.display_pixels()
                        for point in slowly:
                            program.click(point)
                        wait_for(lambda: not slowly or self.runs(program), what="the watch to run")
                        program.session.run("xdotool", "mousemove", "--window", program.window,
                                            *self.place(program, batch[0]), check=True)
                        with self.held_up(program):
                            self.clicks(program, batch, delay_ms)

                        if outcome == "exited":
                            self.assertEndsQuietly(program)
                            self.assertRegex(self.session.clipboard()[1], rb"\A" + TIME_LINE + rb"\Z")
                            continue
                        # The list is read first: the click into it is taken only after the batch.
                        if outcome == "stopped":
                            self.assertRegex(self.listed(program), rb"\A" + TIME_LINE + rb"\Z")
                            self.assertFalse(self.runs(program), "the second click stopped the watch")
                        elif outcome == "cleared":
                            # Clear's own copy of the emptied list comes first; read before it has, the
                            # list would be copied over the reader's marker a moment later.
                            wait_for(lambda: self.session.clipboard() == (True, b""), what="Clear's empty text")
                            self.assertEqual(self.listed(program), b"")
                            # Painted a moment after the handler ran: polled, not read once.
                            wait_for(lambda: program.display_pixels() == ready_display, what="the display reset")
                        elif outcome == "lapped":
                            self.assertRegex(self.listed(program), rb"\A" + TIME_LINE + rb"\Z")
                            wait_for(lambda: self.runs(program), what="the watch to go on running")
                        self.close_box(program)
                        self.assertEndsQuietly(program)

    def test_a_close_request_behind_batched_clicks_waits_for_them(self):
        self.session.set_clipboard(b"before")
        program = self.launch()
        press(program, "Start")
        wait_for(lambda: self.runs(program), what="the watch to run")
        with self.held_up(program):
            self.clicks(program, [LEFT_BUTTON, LIST])  # Stop, then into the list, which copies it
            program.close()
            # The manager passes the close on to the window in its own time: once it has, the close is
            # queued behind the clicks before the program runs again.
            self.session.window_manager_caught_up()
        self.assertEndsQuietly(program)
        self.assertRegex(self.session.clipboard()[1], rb"\A" + TIME_LINE + rb"\Z")

    def test_double_clicks_under_load_never_hang(self):
        # One busy process per core beside the program, at its own priority: the machine is loaded, and the
        # program still has its share of it. The double click is given twice in each attempt: once as it
        # comes, and once held up so that it arrives as one batch whatever the machine's load.
        hogs = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in os.sched_getaffinity(0)]
        try:
            for attempt in range(3):
                for batched in (False, True):
                    with self.subTest(attempt=attempt, batched=batched), self.launched() as program:
                        if batched:
                            with self.held_up(program):
                                self.clicks(program, [LEFT_BUTTON, LEFT_BUTTON], 0)  # Start, then Stop
                        else:
                            press(program, "Start", repeat=2)
                        self.assertRegex(self.listed(program), rb"\A" + TIME_LINE + rb"\Z")
                        self.close_box(program)
                        self.assertEndsQuietly(program)
        finally:
            for hog in hogs:
                hog.kill()
                hog.wait()


class KeysOnButtons(InputTest):
    NAVIGATION = ["Left", "Right", "Up", "Down", "Home", "End", "Prior", "Next"]

    def test_arrow_home_end_and_page_keys_leave_the_focus_on_the_button(self):
        # Each row: how to reach the button's focus, then what Space on it must do afterwards.
        rows = [
            ("Start in Ready", [], "starts"),
            ("Exit in Ready", ["Tab"], "exits"),
            ("Stop while running", ["space"], "stops"),
            ("Lap Time while running", ["space", "Tab"], "laps"),
        ]
        for what, reach, then in rows:
            with self.subTest(what):
                self.session.set_clipboard(b"another program's")
                with self.launched() as program:  # The focus starts on Start.
                    if reach:
                        program.key(*reach)
                    program.key(*self.NAVIGATION)
                    program.key("space")
                    if then == "exits":
                        self.assertEndsQuietly(program)
                    elif then == "starts":
                        wait_for(lambda: self.runs(program), what="Start")
                    elif then == "stops":
                        wait_for(lambda: not self.runs(program), what="Stop")
                    elif then == "laps":
                        program.key("shift+Tab", "space")  # Stop, from Lap Time's place
                        wait_for(lambda: not self.runs(program), what="Stop")
                    # Every key has been handled by now, and none reached the list: nothing was copied.
                    self.assertEqual(self.session.clipboard(), (True, b"another program's"))
                    if then in ("stops", "laps"):
                        lines = 1 if then == "stops" else 2
                        self.assertRegex(self.listed(program), rb"\A(" + TIME_LINE + rb"){%d}\Z" % lines)
                    if program.process.poll() is None:
                        program.close()
                        self.assertEndsQuietly(program)


class Environments(InputTest):
    def run_alone(self, env, stdin=subprocess.DEVNULL):
        """Runs the program in env with stdin as its input; returns (status, stdout, stderr, whether a window
        opened)."""
        program = Stopwatch(self.session, [BINARY], env, stdin=stdin)
        self.programs.append(program)
        try:
            opened = bool(program.find_window())
        except AssertionError:
            opened = False
        if opened:
            program.close()
        status, out, err = program.wait_exit()
        return status, out, err, opened

    def answering_wayland(self):
        """A stand-in compositor, a socket in the runtime folder that takes connections, and a folder of Qt
        plugins that holds a file by the name of Qt's Wayland plugin, which the program looks for whether or
        not this machine has the plugin itself: what a Wayland session with XWayland gives the program."""
        compositor = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(compositor.close)
        compositor.bind(os.path.join(self.session.runtime, "wayland-stand-in"))
        compositor.listen(16)
        plugins = os.path.join(self.session.runtime, "plugins")
        os.makedirs(os.path.join(plugins, "platforms"))
        open(os.path.join(plugins, "platforms", "libqwayland-stand-in.so"), "w").close()
        return {"WAYLAND_DISPLAY": "wayland-stand-in", "QT_PLUGIN_PATH": plugins}

    def pipe(self):
        """A pipe's read end, with nothing ever to be read from it, and the keeper's variable as the
        program's own launch would give it for that pipe."""
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, read_end)
        os.close(write_end)
        identity = os.fstat(read_end)
        return read_end, f"{identity.st_dev}:{identity.st_ino}"

    def test_the_platform_is_x11_with_a_display_and_otherwise_a_silent_end(self):
        base = {key: value for key, value in self.session.env.items() if key != "DISPLAY"}
        with_display = self.session.env
        wayland = self.answering_wayland()
        without_runtime = {key: value for key, value in with_display.items() if key != "XDG_RUNTIME_DIR"}
        given_pipe, _ = self.pipe()
        _, another_pipes_identity = self.pipe()
        rows = [
            ("DISPLAY, QT_QPA_PLATFORM=wayland", {**with_display, "QT_QPA_PLATFORM": "wayland"}, True),
            ("DISPLAY, QT_QPA_PLATFORM=nonsense", {**with_display, "QT_QPA_PLATFORM": "nonsense"}, True),
            ("DISPLAY and a dead WAYLAND_DISPLAY", {**with_display, "WAYLAND_DISPLAY": "wayland-none"}, True),
            # Keeping the window on top and centring it need X11: XWayland wins over a compositor that answers.
            ("DISPLAY and a WAYLAND_DISPLAY that answers", {**with_display, **wayland}, True),
            # Only the program's own launch of its clipboard keeper, which names the pipe it hands over, makes
            # a keeper of the program: the variable alone does not.
            ("DISPLAY and the keeper's variable", {**with_display, "DAVLO_CLIPBOARD_KEEPER_INPUT": "0:0"}, True),
            # Nor a pipe as input that the variable does not name.
            ("DISPLAY, a pipe as input and the keeper's variable of another pipe",
             {**with_display, "DAVLO_CLIPBOARD_KEEPER_INPUT": another_pipes_identity}, True, given_pipe),
            # Qt's own debugging aids that would turn its warnings into an abort, with a session that makes
            # Qt warn (no XDG_RUNTIME_DIR): the status stays 0 and nothing is printed.
            ("DISPLAY, QT_FATAL_WARNINGS=1", {**without_runtime, "QT_FATAL_WARNINGS": "1"}, True),
            ("DISPLAY, QT_FATAL_CRITICALS=1", {**without_runtime, "QT_FATAL_CRITICALS": "1"}, True),
            # A display that answers the program but not Qt: Qt's platform cannot start, and Qt's fatal
            # message about it ends the program as silently, with status 0.
            ("DISPLAY that Qt cannot open", {**with_display, "LD_PRELOAD": REFUSED_XLIB_DISPLAY}, False),
            ("only a WAYLAND_DISPLAY with no compositor", {**base, "WAYLAND_DISPLAY": "wayland-none"}, False),
            ("only a WAYLAND_DISPLAY path with no compositor",
             {**base, "WAYLAND_DISPLAY": os.path.join(self.session.runtime, "nothing-here")}, False),
            ("neither", base, False),
            ("neither, QT_QPA_PLATFORM=wayland", {**base, "QT_QPA_PLATFORM": "wayland"}, False),
        ]
        for what, env, opens, *stdin in rows:
            with self.subTest(what):
                status, out, err, opened = self.run_alone(env, *stdin)
                self.assertEqual((status, out, err), (0, b"", b""))
                self.assertEqual(opened, opens)


class Limits(InputTest):
    def test_a_refused_connection_ends_it_silently(self):
        with X11Session(authority=True) as session:
            for what, authority in [("a wrong XAUTHORITY", os.path.join(session.runtime, "nothing-here")),
                                    ("an empty XAUTHORITY file", os.devnull)]:
                with self.subTest(what):
                    program = Stopwatch(session, [BINARY], {**session.env, "XAUTHORITY": authority})
                    self.programs.append(program)
                    self.assertEqual(program.wait_exit(), (0, b"", b""))
            # The control: with the session's own authority the same server takes the program.
            program = Stopwatch(session, [BINARY], session.env)
            self.programs.append(program)
            program.find_window()
            program.close()
            self.assertEqual(program.wait_exit(), (0, b"", b""))

    def test_at_any_descriptor_limit_it_keeps_the_times_or_ends_silently(self):
        # Where the window opens, Exit+Copy's text outlives the program however few descriptors are left
        # then; below what the window needs, the program ends at once with status 0 and prints nothing.
        for limit in (5, 9, 12, 20, 64):
            with self.subTest(limit=limit):
                program = Stopwatch(self.session, ["prlimit", f"--nofile={limit}:{limit}", BINARY], self.session.env)
                self.programs.append(program)
                wait_for(lambda: program.process.poll() is not None or program.session.run(
                    "xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid), "--name", "DAVLO"),
                    what="the program to end or open its window")
                if program.process.poll() is not None:
                    self.assertNotEqual(limit, 64, "the window did not open with room for it")
                    self.assertEqual(program.wait_exit(), (0, b"", b""))
                    continue
                program.find_window()
                press(program, "Start")
                press(program, "Stop")
                press(program, "Exit+Copy")
                self.assertEndsQuietly(program)
                wait_for(lambda: self.session.keeper_pids(), what="the keeper")
                self.assertRegex(self.session.clipboard()[1], rb"\A" + TIME_LINE + rb"\Z")
                for pid in self.session.keeper_pids():
                    os.kill(pid, signal.SIGKILL)
