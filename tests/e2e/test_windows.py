"""The Windows .exe end to end: under Wine, in Xvfb with openbox, driven with xdotool like the Linux
program. Wine hands the Windows clipboard to X11 as UTF8_STRING and turns CR LF into LF on the way, so
the lines read back here end in LF; on Windows itself the text holds CR LF (the binding's tests check
that in-process)."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from contextlib import contextmanager

import x11session
from x11session import DISPLAY, LEFT_BUTTON, LIST, RIGHT_BUTTON, TITLE, X11Session, wait_for

EXE = os.environ.get("DAVLO_WINDOWS_EXE")
STAY = os.environ.get("DAVLO_WINE_STAY")
SEND_CLOSE = os.environ.get("DAVLO_WINE_SEND_CLOSE")
WINDOW_RECTS = os.environ.get("DAVLO_WINE_WINDOW_RECTS")
XGRAB = os.environ.get("DAVLO_XGRAB")
TIME_LINE = rb"\d\d:\d\d:\d\d\.\d\d\r?\n"


def quietly(session):
    """What Wine's programs are started with: Wine's own background processes get no pipe of ours, or
    readers of it would wait for ever."""
    return dict(env=session.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


@unittest.skipUnless(EXE and shutil.which("wine"), "needs the Windows build and Wine")
class WineSession(unittest.TestCase):
    """An X session with a fresh Wine prefix of its own, and so a wineserver of its own, for one class."""

    # Cleanups rather than tearDownClass: they run also where the class's set-up fails half-way.
    @classmethod
    def setUpClass(cls):
        cls.session = X11Session().__enter__()
        cls.addClassCleanup(cls.session.__exit__, None, None, None)
        cls.prefix = tempfile.mkdtemp(prefix="davlo-wine-")
        cls.addClassCleanup(x11session.remove_folder, cls.prefix)
        cls.session.env.update(WINEPREFIX=cls.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        subprocess.run(["wineserver", "-p"], **quietly(cls.session), check=True)
        cls.addClassCleanup(subprocess.run, ["wineserver", "-k"], env=cls.session.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
        subprocess.run(["wineboot", "-i"], **quietly(cls.session), timeout=300)


@unittest.skipUnless(STAY, "needs the program that keeps Wine's clipboard served")
class WindowsProgram(WineSession):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Wine serves the clipboard only while a program is on its desktop; this one stays there for the
        # tests' reads after the stopwatch has ended, and says so with a file once its window exists.
        ready = os.path.join(cls.prefix, "stay-ready")
        cls.stay = subprocess.Popen(["wine", STAY, "Z:" + ready.replace("/", "\\")], **quietly(cls.session))
        cls.addClassCleanup(cls.stay.kill)
        wait_for(lambda: os.path.exists(ready), bound=60, what="the stay-behind program on the desktop")

    def launch(self):
        program = x11session.Stopwatch(self.session, ["wine", EXE])
        self.addCleanup(lambda: program.process.poll() is None and program.process.kill())

        def visible():
            ids = self.session.run("xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$").split()
            return ids[0] if ids else None
        program.window = wait_for(visible, bound=60, what="the window")
        wait_for(lambda: self.session.run("xdotool", "getactivewindow").strip() == program.window,
                 what="the window to be active")
        # Wine takes the keyboard a moment after the window manager has activated the window.
        wait_for(lambda: self.session.run("xdotool", "getwindowfocus").strip() == program.window,
                 what="the window to have the keyboard focus")
        return program

    def assertOffers(self, text):
        """The clipboard has an owner that offers exactly this text: an empty offer is not a missing one."""
        self.assertEqual(self.session.clipboard(), (True, text))

    def assertEndsWithStatusZero(self, program):
        status, out, err = program.wait_exit(60)
        self.assertEqual((status, out, err), (0, b"", b""))
        wait_for(lambda: not self.session.run("xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$"),
                 what="the window to go")

    def test_window_is_fixed_centred_and_above(self):
        program = self.launch()
        geometry = program.geometry()
        self.assertEqual((geometry["width"], geometry["height"]), (180, 180))
        self.assertIn("_NET_WM_STATE_ABOVE", program.prop("_NET_WM_STATE"))
        # Centred by the system's own frame: Wine's, which the window manager then draws its own way, so
        # allow the difference between the two frames.
        left, right, top, bottom = (int(v) for v in re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                                                               program.prop("_NET_FRAME_EXTENTS")).groups())
        self.assertLessEqual(abs(geometry["x"] - left - (1024 - (180 + left + right)) // 2), 8)
        self.assertLessEqual(abs(geometry["y"] - top - (768 - (180 + top + bottom)) // 2), 16)
        program.key("alt+F4")
        self.assertEndsWithStatusZero(program)

    def test_timing_with_laps_then_exit_copy_leaves_the_times(self):
        program = self.launch()
        program.click(LEFT_BUTTON)
        for _ in range(2):
            time.sleep(0.15)
            program.click(RIGHT_BUTTON)
        time.sleep(0.15)
        program.click(LEFT_BUTTON)
        program.click(RIGHT_BUTTON)
        self.assertEndsWithStatusZero(program)
        succeeded, text = self.session.clipboard()
        self.assertTrue(succeeded)
        self.assertRegex(text, rb"\A(" + TIME_LINE + rb"){3}\Z")
        first, second, third = (line for line in text.split(b"\n") if line)
        self.assertGreater(first.rstrip(b"\r"), second.rstrip(b"\r"))
        self.assertGreater(second.rstrip(b"\r"), third.rstrip(b"\r"))
        # Still there a while later: Wine's desktop, which serves it to X11, has not gone with the program.
        time.sleep(2)
        self.assertOffers(text)

    def test_clear_empties_list_and_clipboard(self):
        self.session.set_clipboard(b"before")
        program = self.launch()
        program.click(LEFT_BUTTON)
        program.click(LEFT_BUTTON)
        program.click(LEFT_BUTTON)  # Clear
        wait_for(lambda: self.session.clipboard() == (True, b""), what="the emptied list on the clipboard")
        program.click(RIGHT_BUTTON)  # Exit, with nothing to copy
        self.assertEndsWithStatusZero(program)
        self.assertOffers(b"")

    def test_close_box_ends_it_and_copies_nothing(self):
        self.session.set_clipboard(b"foreign")
        program = self.launch()
        program.click(LEFT_BUTTON)
        program.click(LEFT_BUTTON)
        geometry = program.geometry()
        extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)", program.prop("_NET_FRAME_EXTENTS"))
        right, top = int(extents.group(2)), int(extents.group(3))
        self.session.run("xdotool", "mousemove", str(geometry["x"] + 180 + right - 10),
                         str(geometry["y"] - top // 2), "click", "1", check=True)
        self.assertEndsWithStatusZero(program)
        self.assertEqual(self.session.clipboard(), (True, b"foreign"))

    @unittest.skipUnless(SEND_CLOSE, "needs the tool that sends a close request")
    def test_close_request_sent_by_another_program_ends_it(self):
        self.session.set_clipboard(b"foreign")
        program = self.launch()
        # Ready, and the pointer away from the window: nothing of its own wakes the program, neither the
        # display's refresh nor the mouse.
        self.session.run("xdotool", "mousemove", "0", "0", check=True)
        sender = subprocess.run(["wine", SEND_CLOSE], env=self.session.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        self.assertEqual(sender.returncode, 0)
        self.assertEndsWithStatusZero(program)
        self.assertOffers(b"foreign")

    @unittest.skipUnless(XGRAB, "needs xgrab from the Linux build")
    def test_list_has_the_same_themed_border_as_the_display(self):
        # The display is an edit box, which draws the visual style's border itself; a rich edit box draws
        # the classic sunken edge unless the program draws the themed one.
        x11session.XGRAB = XGRAB
        program = self.launch()
        window = program.image((0, 0, 180, 180))

        def border(place):
            """For each side, the colours of the two-pixel border from the outside in, along the side
            without its corners."""
            x, y, w, h = place
            sides = {"left": lambda depth, i: (x + depth, i), "right": lambda depth, i: (x + w - 1 - depth, i),
                     "top": lambda depth, i: (i, y + depth), "bottom": lambda depth, i: (i, y + h - 1 - depth)}
            along = {"left": range(y + 2, y + h - 2), "right": range(y + 2, y + h - 2),
                     "top": range(x + 2, x + w - 2), "bottom": range(x + 2, x + w - 2)}
            return {side: [{window.pixel(*at(depth, i)) for i in along[side]} for depth in (0, 1)]
                    for side, at in sides.items()}
        display, box = border((10, 10, 160, 33)), border((10, 103, 160, 70))
        # A themed border is flat, one colour all round; the classic edge is darker at the top and left.
        self.assertEqual(len({frozenset(outer) for outer, _ in display.values()}), 1,
                         f"the display's border is not the visual style's: {display}")
        for side in display:
            with self.subTest(side):
                self.assertEqual(box[side], display[side])
        program.key("alt+F4")
        self.assertEndsWithStatusZero(program)

    @unittest.skipUnless(XGRAB, "needs xgrab from the Linux build")
    def test_display_counts_while_running_and_holds_after_stop(self):
        x11session.XGRAB = XGRAB
        program = self.launch()
        ready = program.display_pixels()
        program.click(LEFT_BUTTON)
        seen = set()
        wait_for(lambda: seen.add(program.display_pixels()) or len(seen) >= 5, what="the display to count")
        self.assertGreaterEqual(len(seen - {ready}), 4)
        program.click(LEFT_BUTTON)
        time.sleep(0.2)
        stopped = program.display_pixels()
        for _ in range(20):
            time.sleep(0.025)
            self.assertEqual(program.display_pixels(), stopped)
        program.click(LIST)  # The list's focus event copies the one recorded time.
        wait_for(lambda: re.fullmatch(TIME_LINE, self.session.clipboard()[1]), what="the list on the clipboard")
        program.click(DISPLAY)
        program.key("alt+F4")
        self.assertEndsWithStatusZero(program)

    def test_batched_clicks_act_as_slow_clicks_would(self):
        # The program is held still while the user clicks, so every click waits in its input at once; each
        # must act on what the window shows after the command of the one before.
        L, R = LEFT_BUTTON, RIGHT_BUTTON
        cases = [
            # batched clicks, clicks after them, what the clipboard then offers
            ("Start, then Stop", [L, L], [R], rb"\A" + TIME_LINE + rb"\Z"),
            ("Start, then Lap Time", [L, R], [L, R], rb"\A(" + TIME_LINE + rb"){2}\Z"),
            ("Start, Stop, then Clear", [L, L, L], [R], rb"\A\Z"),
            ("Start, Lap Time, Stop, then Exit+Copy", [L, R, L, R], [], rb"\A(" + TIME_LINE + rb"){2}\Z"),
        ]
        for name, batched, after, offered in cases:
            with self.subTest(name):
                self.session.set_clipboard(b"foreign")
                program = self.launch()
                os.kill(program.process.pid, signal.SIGSTOP)
                try:
                    for point in batched:
                        program.click(point)
                finally:
                    os.kill(program.process.pid, signal.SIGCONT)
                for point in after:
                    program.click(point)
                self.assertEndsWithStatusZero(program)
                succeeded, text = self.session.clipboard()
                self.assertTrue(succeeded)
                self.assertRegex(text, offered)

    def test_only_tab_moves_the_focus(self):
        program = self.launch()
        keys = ["Left", "Right", "Up", "Down", "Home", "End", "Prior", "Next"]
        # The focus starts on Start and stays in the left place while Start, Stop and Clear take turns
        # there: Space starts, then stops. Had a key moved the focus, Space would have pressed Exit or typed
        # into the list.
        program.key(*keys, "space")
        program.key(*keys, "space")
        program.key(*keys)
        program.click(RIGHT_BUTTON)  # Exit+Copy
        self.assertEndsWithStatusZero(program)
        succeeded, text = self.session.clipboard()
        self.assertTrue(succeeded)
        self.assertRegex(text, rb"\A" + TIME_LINE + rb"\Z")


@unittest.skipUnless(WINDOW_RECTS and SEND_CLOSE, "needs the tools that measure and close the window")
class WindowsProgramOnSmallScreens(WineSession):
    """A Wine desktop of its own (explorer /desktop=NAME,WxH) is a screen of that size. Wine keeps that
    size as the screen's for the rest of its session, after the desktop has gone, so these tests have a
    session of their own."""

    @contextmanager
    def small_desktop(self, width, height):
        """The program started on a new desktop of that size; yields the desktop's name, and at the end
        closes the window and ends the desktop."""
        desktop = f"small{width}x{height}"
        starter = subprocess.Popen(["wine", "explorer", f"/desktop={desktop},{width}x{height}", EXE],
                                   **quietly(self.session))
        try:
            yield desktop
        finally:
            subprocess.run(["wine", SEND_CLOSE, desktop], **quietly(self.session), timeout=60)
            # The desktop would linger some ten seconds after its last window; nothing of it is wanted.
            starter.kill()
            starter.wait()

    def window_rects(self, desktop):
        """(left, top, outer width, outer height, client width, client height, screen width, screen
        height) of the window once it is shown on that desktop, the screen as a program there sees it."""
        answer = os.path.join(self.prefix, "rects")

        def measured():
            tool = subprocess.run(["wine", WINDOW_RECTS, desktop, "Z:" + answer.replace("/", "\\")],
                                  **quietly(self.session), timeout=60)
            if tool.returncode != 0:
                return None
            with open(answer) as file:
                return tuple(int(v) for v in file.read().split())
        return wait_for(measured, bound=60, what=f"the window on the desktop {desktop}")

    def test_client_area_stays_whole_on_a_screen_smaller_than_the_window(self):
        # The system keeps a window within a maximum size near the screen's unless the program says
        # otherwise.
        for width, height in [(300, 150), (160, 150)]:
            with self.subTest(f"{width} x {height}"), self.small_desktop(width, height) as desktop:
                (left, top, outer_width, outer_height, client_width, client_height, screen_width,
                 screen_height) = self.window_rects(desktop)
                if (screen_width, screen_height) != (width, height):
                    # Wine 10 (Debian 13) gives a named desktop the whole display's size: there is no
                    # small screen to try the window on.
                    self.skipTest(f"this Wine makes the desktop {screen_width} x {screen_height}, not the "
                                  f"{width} x {height} asked for")
                self.assertEqual((client_width, client_height), (180, 180))
                # An edge that does not fit is at 0, one that does is centred.
                self.assertEqual((left, top), ((width - min(outer_width, width)) // 2,
                                               (height - min(outer_height, height)) // 2))
