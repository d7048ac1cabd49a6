"""What only the Windows .exe shows under Wine: its frame and place as the system makes them, close
requests from other Windows programs, the visual style's borders, small screens. The user's scenarios that
both programs go through are in test_scenarios."""

import os
import re
import subprocess
import unittest
from contextlib import contextmanager

from vocabulary import DISPLAY_AREA, LIST_AREA
from winesession import EXE, SEND_CLOSE, WINDOW_RECTS, XGRAB, WindowsProgram, WineSession, quietly
from x11session import wait_for


class WindowsOnly(WindowsProgram):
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
        self.assertEnds(program)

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
        self.assertEnds(program)
        self.assertOffers(b"foreign")

    @unittest.skipUnless(XGRAB, "needs xgrab from the Linux build")
    def test_list_has_the_same_themed_border_as_the_display(self):
        # The display is an edit box, which draws the visual style's border itself; a rich edit box draws
        # the classic sunken edge unless the program draws the themed one.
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
        display, box = border(DISPLAY_AREA), border(LIST_AREA)
        # A themed border is flat, one colour all round; the classic edge is darker at the top and left.
        self.assertEqual(len({frozenset(outer) for outer, _ in display.values()}), 1,
                         f"the display's border is not the visual style's: {display}")
        for side in display:
            with self.subTest(side):
                self.assertEqual(box[side], display[side])
        program.key("alt+F4")
        self.assertEnds(program)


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
