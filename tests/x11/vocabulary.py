"""The words the end-to-end tests use for the stopwatch, the same for the Linux program and for the Windows
.exe under Wine: the controls by the captions they show, the time lines of the list's text, and what a
test asks of the session that runs either program (StopwatchContext)."""

import os
import re
import signal
import time
from contextlib import contextmanager

from x11session import DISPLAY, LEFT_BUTTON, LIST, RIGHT_BUTTON, SessionTest, wait_for

# One time as the display and the list write it: hours, minutes, seconds and hundredths.
TIME = rb"\d\d:\d\d:\d\d\.\d\d"
# The program ends every line of the list's text with CR LF.
LINE_END = b"\r\n"
TIME_LINE = TIME + re.escape(LINE_END)

# The controls by what they show. Start, Stop and Clear take turns in the left place, Lap Time, Exit and
# Exit+Copy in the right one, so a caption names the place where it is shown.
PLACES = {
    "Start": LEFT_BUTTON, "Stop": LEFT_BUTTON, "Clear": LEFT_BUTTON,
    "Lap Time": RIGHT_BUTTON, "Exit": RIGHT_BUTTON, "Exit+Copy": RIGHT_BUTTON,
    "display": DISPLAY, "list": LIST,
}

# Where the controls lie in the client area: (x, y, width, height) in the 180 x 180 window's pixels.
DISPLAY_AREA = (10, 10, 160, 33)
LEFT_AREA = (10, 53, 70, 40)
RIGHT_AREA = (100, 53, 70, 40)
LIST_AREA = (10, 103, 160, 70)


def press(program, *captions, repeat=1):
    """Clicks the control that shows each caption in turn (the display and the list by those names);
    repeat clicks each place that many times as one multiple click."""
    for caption in captions:
        program.click(PLACES[caption], repeat=repeat)


def press_stop(program):
    """Stop, for a running program; returns the display's face once Stop has been handled: the left place
    shows another button than before and the display has shown one time over four refresh periods."""
    running = program.pixels(LEFT_AREA)
    press(program, "Stop")

    def stopped():
        if program.pixels(LEFT_AREA) == running:
            return None
        face = program.display_pixels()
        time.sleep(0.1)
        return face if program.display_pixels() == face else None
    return wait_for(stopped, what="Stop")


def time_lines(count=None, line_end=LINE_END):
    """The pattern of a whole text of count time lines (of any number where count is None)."""
    times = rb"*" if count is None else b"{%d}" % count
    return rb"\A(?:" + TIME + re.escape(line_end) + rb")" + times + rb"\Z"


def lap_lines(text, line_end=LINE_END):
    """The times of a text made of nothing but whole time lines, in its order (newest first, as the list
    holds them); None for any other text."""
    if not re.fullmatch(time_lines(None, line_end), text):
        return None
    return text.split(line_end)[:-1]


def seconds(time_text):
    """The seconds that a time such as b"00:01:02.50" stands for."""
    hours, minutes, rest = time_text.decode().strip().split(":")
    return int(hours) * 3600 + int(minutes) * 60 + float(rest)


def close_box(session, program):
    """Clicks openbox's close button, at the right end of the title bar."""
    extents = wait_for(lambda: re.search(r"= (\d+), (\d+), (\d+), (\d+)", program.prop("_NET_FRAME_EXTENTS")),
                       what="the window's frame")
    right, top = int(extents.group(2)), int(extents.group(3))
    geometry = program.geometry()
    session.run("xdotool", "mousemove", str(geometry["x"] + geometry["width"] + right - 10),
                str(geometry["y"] - top // 2), "click", "1", check=True)


@contextmanager
def held_up(program):
    """Keeps the program from running while the block gives input: it all arrives in one batch."""
    os.kill(program.process.pid, signal.SIGSTOP)
    try:
        yield
    finally:
        os.kill(program.process.pid, signal.SIGCONT)


class StopwatchContext:
    """What a test asks of the session that runs one of the two programs, mixed into its test case:
    self.session (the X session), launch() (the program, its window shown and active), assertEnds(program)
    (it ends with status 0 and prints nothing), and the line end that other X clients read."""

    platform = None
    line_end = LINE_END

    def lap_lines(self):
        """The clipboard's time lines, newest first; None if it offers anything else or nothing at all."""
        succeeded, text = self.session.clipboard()
        return lap_lines(text, self.line_end) if succeeded else None

    def time_lines(self, count=None):
        return time_lines(count, self.line_end)

    def end_keepers(self):
        """Ends the clipboard keepers that earlier programs of the session left: a fresh session has none."""
        for pid in self.session.keeper_pids():
            os.kill(pid, signal.SIGKILL)
        wait_for(lambda: not self.session.keeper_pids(), what="the keepers to go")


class LinuxProgram(StopwatchContext, SessionTest):
    """The Linux program in an X session of its own for each test."""

    platform = "linux"

    def assertEnds(self, program):
        self.assertEndsQuietly(program)
