"""The window looks the same, pixel for pixel, whichever way its paints reach the X server. The program
uploads its paints as plain images; the same program with Qt's shared-memory backing store (kept on by a
preloaded shim that drops the program's request to turn it off) is the reference, run in the same session.
Whole-window screenshots are compared in every state a user sees: ready, the display focused with its
caret in both blink phases, typed text in the display and in the list, running (the counting display and
the list with its lap times masked), after a lap and after Stop; at 96 and at 120 DPI."""

import math
import os
import subprocess
import time
import unittest

from vocabulary import DISPLAY_AREA, LIST_AREA, press
from x11session import BOUND, XGRAB, SessionTest, X11Session, wait_for

KEEP_MITSHM = os.environ.get("DAVLO_KEEP_MITSHM", "keep_mitshm.so")
WIDGET_TESTS = os.environ.get("DAVLO_WIDGET_TESTS", "widget_tests")
BLINK_SAMPLES, BLINK_INTERVAL = 40, 0.05  # Two seconds: two full periods of Qt's caret.


def shared_memory_mapped(pid):
    """Whether the process has a shared-memory segment of the X server's mapped: Qt's MIT-SHM images."""
    with open(f"/proc/{pid}/maps") as maps:
        return any("memfd:xorg" in line or "/SYSV" in line for line in maps)


class PixelsTest:
    """Mixed into a SessionTest with the session's DPI."""

    def grab(self, program, masked=()):
        geometry = program.geometry()
        scale = program.scale()
        command = [XGRAB]
        for x, y, w, h in masked:
            # Grown by two device pixels each way: at a fractional scale the edges of a control are blended.
            command += ["--mask", str(math.floor(x * scale) - 2), str(math.floor(y * scale) - 2),
                        str(math.ceil(w * scale) + 4), str(math.ceil(h * scale) + 4)]
        command += [program.window, "0", "0", str(geometry["width"]), str(geometry["height"])]
        return self.session.run(*command).strip()

    def settled(self, program, masked=(), unlike=None):
        """The window's hash once it has changed from `unlike` and then stayed the same for a while."""
        def steady():
            first = self.grab(program, masked)
            if not first or first == unlike:
                return None
            time.sleep(0.3)
            return first if self.grab(program, masked) == first else None
        return wait_for(steady, what="the window to settle")

    def blinking(self, program):
        """Every look of the window over two caret periods: both phases of the caret."""
        time.sleep(0.3)
        looks = set()
        for _ in range(BLINK_SAMPLES):
            looks.add(self.grab(program))
            time.sleep(BLINK_INTERVAL)
        self.assertGreaterEqual(len(looks), 2, "the caret did not blink: one phase would go unchecked")
        return frozenset(looks)

    def act(self, program, caption):
        """A press, with the pointer taken off the window at once: no hover and no tooltip in the shots."""
        press(program, caption)
        self.session.run("xdotool", "mousemove", "0", "0", check=True)

    def states(self, env):
        program = self.launch(env=env)
        self.session.run("xdotool", "mousemove", "0", "0", check=True)
        looks = {"ready": self.settled(program)}
        looks["shared memory"] = shared_memory_mapped(program.process.pid)

        self.act(program, "display")
        looks["display focused"] = self.blinking(program)
        program.type("12")
        looks["typed in the display"] = self.blinking(program)
        self.act(program, "list")
        program.type("note")
        looks["typed in the list"] = self.blinking(program)

        both = (DISPLAY_AREA, LIST_AREA)
        ready = self.grab(program, (DISPLAY_AREA,))
        self.act(program, "Start")
        looks["running"] = self.settled(program, (DISPLAY_AREA,), unlike=ready)
        running = self.grab(program, (DISPLAY_AREA,))
        self.act(program, "Lap Time")  # a line goes into the list
        wait_for(lambda: self.grab(program, (DISPLAY_AREA,)) != running, what="the lap")
        looks["after a lap"] = self.settled(program, both)
        lapped = self.grab(program, both)
        self.act(program, "Stop")
        looks["stopped"] = self.settled(program, both, unlike=lapped)
        program.kill()
        return looks

    def test_every_state_looks_the_same_with_and_without_shared_memory(self):
        plain = self.states(None)
        reference = self.states(dict(self.session.env, LD_PRELOAD=KEEP_MITSHM))
        # The two runs really differ in the way their paints travel, or the comparison would prove nothing.
        self.assertFalse(plain.pop("shared memory"))
        self.assertTrue(reference.pop("shared memory"))
        for state in plain:
            with self.subTest(state=state):
                self.assertEqual(plain[state], reference[state])


class PixelsAt96Dpi(PixelsTest, SessionTest):
    pass


class PixelsAt120Dpi(PixelsTest, SessionTest):
    session_options = {"dpi": 120}


class RunningTimesOnX11(unittest.TestCase):
    """The running display's cheap way on a real X server: one running time after another drawn straight
    into the window, read back from the server, adds up to the line edit's own picture of the last, at the
    scales where it is used (the widget test that checks it, run in an X session instead of offscreen)."""

    def test_what_reaches_the_server_is_the_line_edits_own_picture(self):
        for factor in ("1", "2"):
            with self.subTest(scale=factor), X11Session() as session:
                env = dict(session.env, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=factor)
                result = subprocess.run([WIDGET_TESTS, "--gtest_filter=QtToolkitTest.RunningTimes*"], env=env,
                                        capture_output=True, text=True, timeout=BOUND)
                self.assertEqual(result.returncode, 0, result.stdout[-3000:])
                self.assertIn("1 test.", result.stdout.splitlines()[-1])
