"""The window as a user and the window manager see it, and how the program starts and ends."""

import math
import os
import re
import shutil
import signal
import subprocess
import time
import unittest

from x11session import BINARY, BOUND, XGRAB, SessionTest, X11Session, can_run_xorg_dummy, wait_for
from vocabulary import TIME_LINE, press

PRIMARY_MONITOR_LAST = os.environ.get("DAVLO_PRIMARY_MONITOR_LAST", "primary_monitor_last.so")


def icon_images(program):
    """The images of the window's _NET_WM_ICON, by width: each a list of its 0xAARRGGBB pixels."""
    listed = program.session.run("xprop", "-id", program.window, "-notype", "-f", "_NET_WM_ICON", "32c",
                                 " = $0+", "_NET_WM_ICON")
    values = [int(v) for v in re.findall(r"\d+", listed.partition("=")[2])]
    images, i = {}, 0
    while i + 2 <= len(values):
        width, height = values[i], values[i + 1]
        images[width] = values[i + 2:i + 2 + width * height]
        i += 2 + width * height
    return images


def frame_extents(program):
    """The frame the window manager reports (left, right, top, bottom), or None before it reports one."""
    values = re.search(r"= (\d+), (\d+), (\d+), (\d+)", program.prop("_NET_FRAME_EXTENTS"))
    return [int(v) for v in values.groups()] if values else None


def frame_of_frame_window(program):
    """The frame as the manager's frame window (the window's top-level ancestor) encloses the window."""
    def field(info, name):
        return int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
    window = program.window
    while True:
        parent = re.search(r"Parent window id: (0x[0-9a-f]+)", program.session.run("xwininfo", "-id", window,
                                                                                   "-tree")).group(1)
        if "(the root window)" in program.session.run("xwininfo", "-id", parent).splitlines()[1]:
            break
        window = parent
    if window == program.window:
        return [0, 0, 0, 0]
    outer, client = program.session.run("xwininfo", "-id", window), program.geometry()
    # xwininfo gives the outer corner (border included) and the inside size.
    border = field(outer, "Border width")
    x, y = field(outer, "Absolute upper-left X"), field(outer, "Absolute upper-left Y")
    width, height = field(outer, "Width") + 2 * border, field(outer, "Height") + 2 * border
    left, top = client["x"] - x, client["y"] - y
    return [left, width - client["width"] - left, top, height - client["height"] - top]


def wait_until_centred(program, screen_width, screen_height, slack=0, frame_of=frame_extents,
                       origin=(0, 0)):
    """Waits until the client area is where the frame the manager reports puts it, the outer rectangle
    centred (clamped to 0) on the screen, or the monitor at origin; returns (geometry, frame). A manager that tells the frame late gets the
    time it takes, and the program the time to move the window."""
    seen = {}

    def centred():
        geometry, frame = program.geometry(), frame_of(program)
        seen.update(geometry=geometry, frame=frame)
        if frame is None:
            return None
        left, right, top, bottom = frame
        outer_width, outer_height = geometry["width"] + left + right, geometry["height"] + top + bottom
        x = origin[0] + (screen_width - min(outer_width, screen_width)) // 2 + left
        y = origin[1] + (screen_height - min(outer_height, screen_height)) // 2 + top
        seen.update(formula=(x, y))
        if abs(geometry["x"] - x) <= slack and abs(geometry["y"] - y) <= slack:
            return geometry, frame
        return None

    try:
        return wait_for(centred, what="the window to be centred with its frame")
    except AssertionError as error:
        raise AssertionError(f"{error}: last seen {seen}") from None


class WindowAt96Dpi(SessionTest):
    def test_fixed_client_area_kept_above_and_centred_with_its_frame(self):
        program = self.launch()
        geometry, _ = wait_until_centred(program, 1024, 768)
        self.assertEqual((geometry["width"], geometry["height"]), (180, 180))
        self.assertIn("_NET_WM_STATE_ABOVE", program.prop("_NET_WM_STATE"))
        self.assertIn("_NET_WM_WINDOW_TYPE_NORMAL", program.prop("_NET_WM_WINDOW_TYPE"))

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
        images = icon_images(program)
        self.assertEqual(sorted(images), [16, 32, 48, 256], "every size of the icon, for title bars and task bars")
        for size, pixels in images.items():
            self.assertTrue(any(pixel >> 24 for pixel in pixels), f"the {size}-pixel image shows something")

    def test_close_box_ends_with_status_zero_and_no_output(self):
        program = self.launch()
        geometry, (left, right, top, bottom) = wait_until_centred(program, 1024, 768)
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
        expected, _ = wait_until_centred(plain, 1024, 768)
        plain.close()
        self.assertEndsQuietly(plain)
        program = self.launch("-platform", "offscreen", "-geometry", "50x50+0+0", "-display", ":4242",
                              "--help", "-reverse")
        self.assertEqual(wait_until_centred(program, 1024, 768)[0], expected)
        program.close()
        self.assertEndsQuietly(program)

    def test_two_copies_open_two_windows(self):
        first = self.launch()
        second = self.launch()
        self.assertNotEqual(first.window, second.window)
        # Closed by name: a key would go to whichever window the manager has made active by then.
        second.close()
        self.assertEndsQuietly(second)
        self.assertIsNone(first.process.poll())
        first.close()
        self.assertEndsQuietly(first)


class WindowEnlargedAboveNinetySixDpi(unittest.TestCase):
    def test_window_grows_in_proportion(self):
        for dpi, side in ((120, 225), (192, 360)):
            with self.subTest(dpi=dpi), X11Session(dpi=dpi) as session:
                program = session.start()
                try:
                    program.find_window()
                    geometry, _ = wait_until_centred(program, 1024, 768)
                    self.assertEqual((geometry["width"], geometry["height"]), (side, side))
                    program.close()
                    status, out, err = program.wait_exit()
                    self.assertEqual((status, out, err), (0, b"", b""))
                finally:
                    program.kill()


class DesktopSettings:
    """The desktop's settings daemon (xsettingsd, as GNOME's own and other desktops' serve the same
    settings): its Xft/DPI is the desktop's scale, which a user changes while programs run."""

    def __init__(self, session, dpi):
        self.session = session
        self.config = os.path.join(session.runtime, "xsettingsd.conf")
        self.write(dpi)
        self.daemon = subprocess.Popen(["xsettingsd", "-c", self.config], env=session.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        session.processes.append(self.daemon)
        wait_for(lambda: session.selection_owner("_XSETTINGS_S0"), what="xsettingsd to serve the settings")

    def write(self, dpi):
        with open(self.config, "w") as file:
            file.write(f"Xft/DPI {dpi * 1024}\n")

    def change(self, dpi):
        self.write(dpi)
        self.daemon.send_signal(signal.SIGHUP)


@unittest.skipUnless(shutil.which("xsettingsd"), "needs xsettingsd")
class DesktopScaleChangesWhileRunning(SessionTest):
    """The desktop's scale changes from 96 to 144 DPI and back while the display counts: each time the
    window becomes the one a start at the new scale builds, and the times are kept."""

    # The text inside the boxes, which differs from run to run (the borders around it stay in the shots).
    TEXTS = ((13, 13, 154, 27), (13, 106, 154, 64))
    DIGITS = (12, 12, 156, 29)
    # The buttons' captions. Qt keeps the glyphs it made while the window was enlarged, unhinted as it
    # makes them there: back at 96 a caption's pixels differ a little from a new start's, its place and
    # size do not.
    CAPTIONS = ((14, 58, 62, 30), (104, 58, 62, 30))

    def look(self, program, side, masked=()):
        """The window's hash with the boxes' texts (and what else is masked) left out, and the height of
        the display's digits, once the window is side pixels square."""
        wait_for(lambda: program.geometry()["width"] == side and program.geometry()["height"] == side,
                 what=f"the window to be {side} pixels square")
        self.session.run("xdotool", "mousemove", "0", "0", check=True)
        geometry, scale = program.geometry(), side / 180
        command = [XGRAB]
        for x, y, w, h in self.TEXTS + masked:
            command += ["--mask", str(math.floor(x * scale) - 2), str(math.floor(y * scale) - 2),
                        str(math.ceil(w * scale) + 4), str(math.ceil(h * scale) + 4)]
        command += [program.window, "0", "0", str(geometry["width"]), str(geometry["height"])]

        def steady():
            first = self.session.run(*command).strip()
            time.sleep(0.3)
            return first if first and self.session.run(*command).strip() == first else None
        window = wait_for(steady, what="the window to settle")
        ink = program.image(self.DIGITS).ink(lambda r, g, b: g > 128 and r < 128)
        return window, ink[3] - ink[1] + 1

    def lap(self, program):
        """Start and Lap Time; a click into the list then puts the lap on the clipboard."""
        press(program, "Start")
        press(program, "Lap Time", "list")
        return wait_for(lambda: self.lines_on_clipboard(1), what="the lap on the clipboard")

    def lines_on_clipboard(self, count):
        succeeded, text = self.session.clipboard()
        lines = re.findall(TIME_LINE, text) if succeeded else []
        return lines if len(lines) == count and b"".join(lines) == text else None

    def stop_and_look(self, program, side, masked):
        press(program, "Stop")
        return self.look(program, side, masked)

    def exit_with_times(self, program):
        """Exit+Copy; the times it leaves on the clipboard."""
        press(program, "Exit+Copy")
        self.assertEqual(program.wait_exit(), (0, b"", b""))
        return wait_for(lambda: self.lines_on_clipboard(2), what="the times on the clipboard")

    def reference(self, side, masked):
        """How a program started at the scale of the moment looks after the same timing."""
        program = self.launch()
        self.lap(program)
        look = self.stop_and_look(program, side, masked)
        self.exit_with_times(program)
        return look

    def test_the_window_is_built_anew_at_each_scale_and_keeps_the_times(self):
        settings = DesktopSettings(self.session, 96)
        for dpi, side, masked in ((144, 270, ()), (96, 180, self.CAPTIONS)):
            with self.subTest(dpi=dpi):
                program = self.launch()
                wait_until_centred(program, 1024, 768)
                lap = self.lap(program)
                settings.change(dpi)
                wait_for(lambda: program.geometry()["width"] == side, what="the window at the new scale")
                wait_until_centred(program, 1024, 768)
                changed = self.stop_and_look(program, side, masked)
                self.assertEqual(sorted(icon_images(program)), [16, 32, 48, 256], "the icon is kept")
                self.assertEqual(self.exit_with_times(program)[1:], lap)
                self.assertEqual(changed, self.reference(side, masked))

    def test_a_window_the_user_moved_stays_where_it_is(self):
        settings = DesktopSettings(self.session, 96)
        program = self.launch()
        wait_until_centred(program, 1024, 768)
        move_by_user(program, (100, 120))
        settings.change(144)
        wait_for(lambda: program.geometry()["width"] == 270, what="the window enlarged")
        wait_until_screen_change_taken(program)
        place = lambda: tuple(program.geometry()[key] for key in ("x", "y", "height"))
        try:
            wait_for(lambda: place() == (100, 120, 270), what="the window where the user put it")
        except AssertionError as error:
            raise AssertionError(f"{error}: last seen {place()}") from None


class CentredUnderEachWindowManager(unittest.TestCase):
    """The window as users of each common window manager see it, on a 1280 x 800 screen: the managers
    differ in their frames, in whether and when they answer the request for the frame (fluxbox answers
    only after the map, KWin not at all) and in where they put a window that asks for a place."""

    MANAGERS = ("openbox", "fluxbox", "icewm", "xfwm4", "metacity", "kwin")

    def check_window(self, session, program):
        program.find_window()
        geometry, frame = wait_until_centred(program, 1280, 800, slack=1)
        self.assertEqual((geometry["width"], geometry["height"]), (180, 180), frame)
        self.assertIn("_NET_WM_STATE_ABOVE", program.prop("_NET_WM_STATE"))
        # The window works where it is: a timing, then Exit+Copy leaves the times behind.
        press(program, "Start")
        press(program, "Lap Time")
        press(program, "Stop")
        press(program, "Exit+Copy")
        status, out, err = program.wait_exit()
        self.assertEqual((status, out, err), (0, b"", b""))
        succeeded, text = session.clipboard()
        self.assertTrue(succeeded)
        self.assertRegex(text, rb"\A(" + TIME_LINE + rb"){2}\Z")

    @staticmethod
    def stop_while_idle(session):
        """Stops the manager at a moment when it does not hold the server: stopped inside a grab, it
        would hold up every other client, the test's tools included."""
        def stopped_idle():
            os.kill(session.manager.pid, signal.SIGSTOP)
            try:
                session.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", timeout=2)
                return True
            except subprocess.TimeoutExpired:
                os.kill(session.manager.pid, signal.SIGCONT)
                return False
        wait_for(stopped_idle, what="the manager to stop outside a server grab")

    def run_under(self, manager, hold_manager=False):
        with X11Session(1280, 800, window_manager=manager) as session:
            if hold_manager:
                self.stop_while_idle(session)
            program = session.start()
            try:
                if hold_manager:
                    try:
                        wait_for(lambda: session.run("xdotool", "search", "--pid", str(program.process.pid),
                                                     "--name", "^DAVLO StopWatch$").split(),
                                 what="the window to exist")
                        time.sleep(1)  # Far longer than the program waits for an answer.
                    finally:
                        os.kill(session.manager.pid, signal.SIGCONT)
                self.check_window(session, program)
            finally:
                program.kill()
                for pid in session.keeper_pids():
                    os.kill(pid, signal.SIGKILL)

    def test_every_manager(self):
        for manager in self.MANAGERS:
            with self.subTest(manager=manager):
                self.run_under(manager)

    def test_a_manager_that_reports_no_frame(self):
        # twm reparents the window into a frame of its own and tells nothing of it: the frame window's
        # geometry is all there is. Nor does it keep windows above or make one active.
        with X11Session(1280, 800, window_manager="twm") as session:
            program = session.start()
            try:
                program.window = wait_for(lambda: session.run(
                    "xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid),
                    "--name", "^DAVLO StopWatch$").split(), what="the window")[0]
                geometry, frame = wait_until_centred(program, 1280, 800, slack=1, frame_of=frame_of_frame_window)
                self.assertEqual((geometry["width"], geometry["height"]), (180, 180))
                self.assertGreater(frame[2], 0, "twm's title bar")
            finally:
                program.kill()

    def test_a_manager_that_answers_late(self):
        # The manager stopped while the program opens its window: the answer to the request for the
        # frame, and the map, come only when it goes on, long after the program has shown the window on a
        # guess (no frame: there is no other window to take it from). openbox cannot be used here: it
        # never maps a window that was mapped while it was stopped, the program's or any other.
        for manager in ("icewm", "xfwm4"):
            with self.subTest(manager=manager):
                self.run_under(manager, hold_manager=True)


def wait_until_screen_change_taken(program):
    """Waits until the program has handled a click given after a change of the screens (Start), and so
    the change too."""
    ready = program.display_pixels()
    press(program, "Start")
    wait_for(lambda: program.display_pixels() != ready, what="Start")


def move_by_user(program, to):
    program.session.run("xdotool", "windowmove", program.window, *map(str, to), check=True)
    wait_for(lambda: (program.geometry()["x"], program.geometry()["y"]) == to,
             what="the window where the user moved it")


@unittest.skipUnless(can_run_xorg_dummy(), "needs root and Xorg's dummy driver (xserver-xorg-video-dummy)")
class ScreenThatShrinks(unittest.TestCase):
    """The screen shrinks from 1920 x 1200 to 1024 x 768 under the window, as when a laptop leaves its
    large monitor."""

    def test_a_window_left_off_the_screen_is_centred_again_and_a_visible_one_stays(self):
        rows = [
            # what, where the user has moved the window's client area first (None: not moved), Xft.dpi,
            # the sizes the screen takes on the way to 1024 x 768; enlarged, the window is centred again to
            # the pixel of the rule at the start
            ("centred on the large screen, then mostly off the small one", None, None, []),
            ("the same, enlarged 1.5 times", None, 144, []),
            ("the same, enlarged twice", None, 192, []),
            ("moved by the user, still wholly on the small screen", (300, 200), None, []),
            # Each change is judged: the first leaves the window wholly on the screen, the second does not.
            ("centred on the large screen, still wholly on a smaller one, then mostly off the small one", None,
             None, ["1280x1024"]),
        ]
        for what, moved_to, dpi, on_the_way in rows:
            with self.subTest(what), X11Session(1920, 1200, dpi=dpi, server="xorg-dummy") as session:
                program = session.start()
                try:
                    program.find_window()
                    wait_until_centred(program, 1920, 1200)
                    if moved_to:
                        move_by_user(program, moved_to)
                    output = re.search(r"^(\S+) connected", session.run("xrandr"), re.M).group(1)
                    for size in on_the_way:
                        session.run("xrandr", "--output", output, "--mode", size, "--fb", size, check=True)
                        wait_until_screen_change_taken(program)
                    session.run("xrandr", "--output", output, "--mode", "1024x768", "--fb", "1024x768", check=True)
                    self.assertIn("1024x768 pixels", session.run("xdpyinfo"))
                    if not moved_to:
                        wait_until_centred(program, 1024, 768)
                        continue
                    wait_until_screen_change_taken(program)
                    geometry = program.geometry()
                    self.assertEqual((geometry["x"], geometry["y"]), moved_to)
                finally:
                    program.kill()


@unittest.skipUnless(can_run_xorg_dummy(), "needs root and Xorg's dummy driver (xserver-xorg-video-dummy)")
class WindowAcrossTwoMonitors(unittest.TestCase):
    """Two RandR monitors of 1280 x 1024 side by side on one output of 2560 x 1024, the right one primary;
    the user has put the window across the line between them, wholly visible. The changes go step by step
    so that the window is wholly visible in between too, or in none of the steps."""

    ACROSS = (1200, 300)
    ROWS = [
        # what, where the user puts the window, the xrandr commands in turn, where the window ends: None
        # where the user put it, else the (width, height, origin) of the area it is centred on
        ("the screen grows", ACROSS, [["--fb", "2560x1100"]], None),
        ("the right monitor narrows, the window still wholly on the two", ACROSS,
         [["--setmonitor", "R2", "720/190x1024/270+1280+0", "none"], ["--delmonitor", "R"],
          ["--output", "{output}", "--mode", "1280x1024", "--fb", "2000x1024"]], None),
        ("the right monitor goes, the window is half off the left one", ACROSS,
         [["--delmonitor", "R"], ["--output", "{output}", "--mode", "1280x1024", "--fb", "1280x1024"]],
         (1280, 1024, (0, 0))),
        # Centred again on the primary monitor where it is, not at the screen's corner.
        ("the primary right monitor narrows under the window at its right end", (2300, 300),
         [["--setmonitor", "*R2", "720/190x1024/270+1280+0", "none"], ["--delmonitor", "R"],
          ["--output", "{output}", "--mode", "1280x1024", "--fb", "2000x1024"]], (720, 1024, (1280, 0))),
    ]

    def test_a_window_across_two_monitors_stays_while_wholly_visible(self):
        for what, placed_at, commands, centred_on in self.ROWS:
            with self.subTest(what), X11Session(2560, 1024, server="xorg-dummy") as session:
                output = re.search(r"^(\S+) connected", session.run("xrandr"), re.M).group(1)
                session.run("xrandr", "--setmonitor", "L", "1280/338x1024/270+0+0", output, check=True)
                session.run("xrandr", "--setmonitor", "*R", "1280/338x1024/270+1280+0", "none", check=True)
                program = session.start()
                try:
                    program.find_window()
                    wait_until_centred(program, 1280, 1024, origin=(1280, 0))
                    move_by_user(program, placed_at)
                    for command in commands:
                        session.run("xrandr", *(part.format(output=output) for part in command), check=True)
                    if centred_on:
                        width, height, origin = centred_on
                        wait_until_centred(program, width, height, origin=origin)
                        continue
                    wait_until_screen_change_taken(program)
                    geometry = program.geometry()
                    self.assertEqual((geometry["x"], geometry["y"]), placed_at)
                finally:
                    program.kill()


@unittest.skipUnless(can_run_xorg_dummy(), "needs root and Xorg's dummy driver (xserver-xorg-video-dummy)")
class PrimaryMonitor(unittest.TestCase):
    def test_centred_on_the_monitor_made_primary_though_no_output_of_its_own(self):
        # One output split into two RandR monitors, the right one primary: Qt knows only the output.
        rows = [
            ("the primary listed first, as the X.Org server lists it", {}),
            ("the primary listed last", {"LD_PRELOAD": PRIMARY_MONITOR_LAST}),
        ]
        for what, env in rows:
            with self.subTest(what), X11Session(1600, 1200, server="xorg-dummy") as session:
                output = re.search(r"^(\S+) connected", session.run("xrandr"), re.M).group(1)
                session.run("xrandr", "--setmonitor", "LEFT", "800/338x1200/317+0+0", output, check=True)
                session.run("xrandr", "--setmonitor", "*RIGHT", "800/338x1200/317+800+0", "none", check=True)
                program = session.start(env={**session.env, **env})
                try:
                    program.find_window()
                    wait_until_centred(program, 800, 1200, origin=(800, 0))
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
