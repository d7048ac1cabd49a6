"""The window as a user and the window manager see it, and how the program starts and ends."""

import os
import re
import subprocess
import unittest

from x11session import BINARY, BOUND, SessionTest, X11Session, wait_for


def frame_extents(program):
    values = re.search(r"= (\d+), (\d+), (\d+), (\d+)", program.prop("_NET_FRAME_EXTENTS"))
    return [int(v) for v in values.groups()]


class WindowAt96Dpi(SessionTest):
    def test_fixed_client_area_kept_above_and_centred_with_its_frame(self):
        program = self.launch()
        geometry = program.geometry()
        self.assertEqual((geometry["width"], geometry["height"]), (180, 180))
        self.assertIn("_NET_WM_STATE_ABOVE", program.prop("_NET_WM_STATE"))
        self.assertIn("_NET_WM_WINDOW_TYPE_NORMAL", program.prop("_NET_WM_WINDOW_TYPE"))

        left, right, top, bottom = frame_extents(program)
        outer_width, outer_height = 180 + left + right, 180 + top + bottom
        self.assertEqual(geometry["x"] - left, (1024 - outer_width) // 2)
        self.assertEqual(geometry["y"] - top, (768 - outer_height) // 2)

        hints = program.prop("WM_NORMAL_HINTS")
        self.assertIn("minimum size: 180 by 180", hints)
        self.assertIn("maximum size: 180 by 180", hints)
        # Motif hints: flags, functions, decorations. No minimise or maximise is asked for.
        flags, functions, decorations = (int(v, 16) for v in
                                         re.search(r"= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)",
                                                   program.prop("_MOTIF_WM_HINTS")).groups())
        self.assertTrue(flags & 1 and flags & 2)
        self.assertFalse(functions & (8 | 16), "no minimise or maximise function")
        self.assertTrue(functions & 32, "close")
        self.assertFalse(decorations & (32 | 64), "no minimise or maximise button")
        self.assertTrue(decorations & 8, "a title bar")
        self.assertIn("DAVLO StopWatch", program.prop("_NET_WM_NAME"))
        self.assertIn("_NET_WM_ICON(CARDINAL)", program.prop("_NET_WM_ICON"))

    def test_close_box_ends_with_status_zero_and_no_output(self):
        program = self.launch()
        geometry = program.geometry()
        left, right, top, bottom = frame_extents(program)
        # openbox puts the close button at the right end of the title bar.
        x = geometry["x"] + 180 + right - 10
        y = geometry["y"] - top // 2
        self.session.run("xdotool", "mousemove", str(x), str(y), "click", "1", check=True)
        self.assertEndsQuietly(program)

    def test_alt_f4_ends_with_status_zero(self):
        program = self.launch()
        program.key("alt+F4")
        self.assertEndsQuietly(program)

    def test_arguments_change_nothing(self):
        plain = self.launch()
        expected = plain.geometry()
        plain.key("alt+F4")
        self.assertEndsQuietly(plain)
        program = self.launch("-platform", "offscreen", "-geometry", "50x50+0+0", "-display", ":4242",
                              "--help", "-reverse")
        self.assertEqual(program.geometry(), expected)
        program.key("alt+F4")
        self.assertEndsQuietly(program)

    def test_two_copies_open_two_windows(self):
        first = self.launch()
        second = self.launch()
        self.assertNotEqual(first.window, second.window)
        second.key("alt+F4")
        self.assertEndsQuietly(second)
        self.assertIsNone(first.process.poll())
        first.key("alt+F4")
        self.assertEndsQuietly(first)


class WindowEnlargedAboveNinetySixDpi(unittest.TestCase):
    def test_window_grows_in_proportion(self):
        for dpi, side in ((120, 225), (192, 360)):
            with self.subTest(dpi=dpi), X11Session(dpi=dpi) as session:
                program = session.start()
                try:
                    program.find_window()
                    geometry = program.geometry()
                    self.assertEqual((geometry["width"], geometry["height"]), (side, side))
                    left, right, top, bottom = frame_extents(program)
                    self.assertEqual(geometry["x"] - left, (1024 - (side + left + right)) // 2)
                    program.key("alt+F4")
                    status, out, err = program.wait_exit()
                    self.assertEqual((status, out, err), (0, b"", b""))
                finally:
                    program.kill()


class NoWindowToBeHad(unittest.TestCase):
    def run_without_window(self, env):
        result = subprocess.run([BINARY], env=env, capture_output=True, timeout=BOUND)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))

    def test_no_display_and_a_dead_display_end_silently_with_status_zero(self):
        base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": "/tmp"}
        self.run_without_window(base)
        self.run_without_window({**base, "DISPLAY": ":4243"})
        self.run_without_window({**base, "DISPLAY": ":4243", "QT_QPA_PLATFORM": "xcb"})

    def test_without_window_manager_it_still_opens_centred(self):
        with X11Session(window_manager=False) as session:
            program = session.start()
            try:
                wait_for(lambda: session.run("xdotool", "search", "--onlyvisible", "--name", "^DAVLO StopWatch$"),
                         what="the window")
                program.window = session.run("xdotool", "search", "--onlyvisible", "--name",
                                             "^DAVLO StopWatch$").split()[0]
                geometry = program.geometry()
                self.assertEqual((geometry["x"], geometry["y"]), ((1024 - 180) // 2, (768 - 180) // 2))
            finally:
                program.kill()


if __name__ == "__main__":
    unittest.main()
