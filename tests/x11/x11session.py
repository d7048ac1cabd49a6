"""A real X server (Xvfb) with a real window manager (openbox unless a test names another) for the
end-to-end tests, and the ways a user acts on the stopwatch there: clicks and keys with xdotool, what the
window shows with xwininfo, xprop and a pixel hash, what the clipboard holds with xclip, after the program
has ended where that matters.

Every wait polls for the condition it expects, with a generous bound: a slow machine makes the tests
slower, never red.
"""

import ctypes
import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from contextlib import contextmanager

BINARY = os.environ.get("DAVLO_BINARY", "davlo-stopwatch")
XGRAB = os.environ.get("DAVLO_XGRAB", "xgrab")
TEST_MANAGER = os.environ.get("DAVLO_TEST_MANAGER", "test_clipboard_manager")
TEST_READER = os.environ.get("DAVLO_TEST_READER", "test_clipboard_reader")
SLOW_X_LINK = os.environ.get("DAVLO_SLOW_X_LINK", "slow_x_link.so")
BOUND = float(os.environ.get("DAVLO_E2E_BOUND", "30"))
TITLE = "DAVLO StopWatch"

# Client-area points of the controls: the left and right button places, the display and the list.
LEFT_BUTTON = (40, 73)
RIGHT_BUTTON = (130, 73)
DISPLAY = (80, 25)
LIST = (80, 138)


def stop(process):
    """Asks a process to end, and kills it if it will not."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# The window managers a session can run, each as it is started in a bare X session: no session manager,
# no compositor, no panel or wallpaper helper where it can be left out. A manager that wants a D-Bus
# session bus gets one of its own; "files" are written into the session's home first.
WINDOW_MANAGERS = {
    "openbox": {"command": ["openbox", "--sm-disable"]},
    "fluxbox": {"command": ["fluxbox"],
                "files": {".fluxbox/init": "session.screen0.toolbar.visible: false\n"
                                           "session.styleOverlay: ~/.fluxbox/overlay\n",
                          # Else its wallpaper helper puts up a window that asks for a wallpaper setter.
                          ".fluxbox/overlay": "background: none\n"}},
    "icewm": {"command": ["icewm", "--replace"]},
    "xfwm4": {"command": ["xfwm4", "--compositor=off", "--sm-client-disable"], "bus": True},
    "metacity": {"command": ["metacity", "--no-composite"], "bus": True},
    "kwin": {"command": ["kwin_x11", "--replace"], "bus": True,
             "env": {"QT_QPA_PLATFORM": "xcb", "KDE_SESSION_VERSION": "5", "XDG_CURRENT_DESKTOP": "KDE"}},
    # No EWMH at all: no check window, no reported frame, no active window, no stacking states.
    "twm": {"command": ["twm"], "ewmh": False},
}


def wait_for(predicate, bound=BOUND, interval=0.02, what="condition"):
    deadline = time.monotonic() + bound
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {bound:.0f} s waiting for {what}")
        time.sleep(interval)


def remove_folder(path):
    """Removes a folder and all in it. What the session's daemons started (a service that the session bus
    started for a window manager, say) may still write there on its way out: what it writes is removed
    again, until nothing is left."""
    def removed():
        shutil.rmtree(path, ignore_errors=True)
        return not os.path.exists(path)
    wait_for(removed, what=f"{path} to be removed")


class Image:
    """Pixels read from a window: width, height and rows of RGB bytes."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def from_ppm(ppm):
        magic, size, depth, data = ppm.split(b"\n", 3)
        width, height = (int(v) for v in size.split())
        if magic != b"P6" or depth != b"255" or len(data) != width * height * 3:
            raise ValueError("not a whole binary PPM")
        return Image(width, height, data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def ink(self, is_ink, inset=0):
        """(left, top, right, bottom) of the pixels for which is_ink(r, g, b) holds, at least inset pixels
        inside the edges; None where there are none."""
        xs, ys = [], []
        for y in range(inset, self.height - inset):
            for x in range(inset, self.width - inset):
                if is_ink(*self.pixel(x, y)):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None


# An Xorg server on its dummy driver: unlike Xvfb's, its screen can change size with xrandr, as a laptop's
# does when it leaves a large monitor. Xorg takes a configuration of the tests' own only from root.
XORG_DUMMY_CONFIG = """Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Option "ReducedBlanking"
    Modeline "{width}x{height}" {clock:.2f} {width} {hsync_start} {hsync_end} {htotal} {height} {vsync_start} {vsync_end} {vtotal}
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "{width}x{height}"
        Virtual {width} {height}
    EndSubSection
EndSection
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
EndSection
"""


def dummy_mode(width, height):
    """A mode of its own for the dummy driver at any size (its list has only common ones), at 60 Hz with
    blanking that the monitor's wide ranges accept."""
    htotal, vtotal = width + 160, height + 40
    return dict(width=width, height=height, clock=htotal * vtotal * 60 / 1e6, hsync_start=width + 48,
                hsync_end=width + 80, htotal=htotal, vsync_start=height + 3, vsync_end=height + 10, vtotal=vtotal)


def can_run_xorg_dummy():
    drivers = glob.glob("/usr/lib/xorg/modules/drivers/dummy_drv.so")
    return os.geteuid() == 0 and bool(shutil.which("Xorg")) and bool(drivers)


class X11Session:
    """Xvfb (or, with server="xorg-dummy", Xorg on its dummy driver) on a free display, optionally with a
    window manager (a name of WINDOW_MANAGERS; True is openbox) and an Xft.dpi, torn down on exit."""

    def __init__(self, width=1024, height=768, dpi=None, window_manager=True, server="xvfb", authority=False):
        self.width, self.height, self.dpi, self.server = width, height, dpi, server
        self.authority = authority
        self.window_manager = "openbox" if window_manager is True else window_manager
        self.processes = []
        self.manager = None
        self.runtime = None

    def __enter__(self):
        try:
            return self.set_up()
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def set_up(self):
        self.runtime = tempfile.mkdtemp(prefix="davlo-e2e-")
        os.chmod(self.runtime, 0o700)
        if self.server == "xorg-dummy":
            config = os.path.join(self.runtime, "xorg.conf")
            with open(config, "w") as file:
                file.write(XORG_DUMMY_CONFIG.format(**dummy_mode(self.width, self.height)))
            number = self.start_announcing(
                lambda fd: ["Xorg", "-displayfd", fd, "-config", config, "-logfile",
                            os.path.join(self.runtime, "xorg.log"), "-nolisten", "tcp", "-noreset"], env=None)
        else:
            # With authority, the server takes only clients that show the cookie of its file, as a desktop
            # session's server does.
            # The server reads the cookies of its file at start, whatever display they name; clients look for
            # the one of their display, which is added once the server has chosen its number.
            authority, cookie = os.path.join(self.runtime, "Xauthority"), os.urandom(16).hex()
            if self.authority:
                subprocess.run(["xauth", "-q", "-f", authority, "add", ":0", ".", cookie], check=True)
            number = self.start_announcing(
                lambda fd: ["Xvfb", "-displayfd", fd, "-screen", "0", f"{self.width}x{self.height}x24",
                            "-nolisten", "tcp", "-noreset"] + (["-auth", authority] if self.authority else []),
                env=None)
            if self.authority:
                subprocess.run(["xauth", "-q", "-f", authority, "add", f":{number}", ".", cookie], check=True)
        self.display = f":{number}"
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.runtime,
            "DISPLAY": self.display,
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
        }
        if self.authority:
            self.env["XAUTHORITY"] = os.path.join(self.runtime, "Xauthority")
        if self.dpi:
            subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {self.dpi}\n".encode(), env=self.env, check=True)
        if self.window_manager:
            self.start_window_manager(WINDOW_MANAGERS[self.window_manager])
        return self

    def start_window_manager(self, manager):
        for path, text in manager.get("files", {}).items():
            os.makedirs(os.path.dirname(os.path.join(self.runtime, path)), exist_ok=True)
            with open(os.path.join(self.runtime, path), "w") as file:
                file.write(text)
        if manager.get("bus"):
            self.start_session_bus()
        self.manager = subprocess.Popen(manager["command"], env={**self.env, **manager.get("env", {})},
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.processes.append(self.manager)
        if manager.get("ewmh", True):
            wait_for(self.window_manager_ready, what=f"{self.window_manager} to manage the screen")
        # Claiming the screen comes early in a manager's start: openbox drops a window mapped before
        # it has finished starting, so the session is ready once a window mapped now gets managed.
        ready = os.environ.get("DAVLO_XWMREADY") or os.path.join(os.path.dirname(XGRAB), "xwmready")
        def manages_a_new_window():
            try:
                return subprocess.run([ready], env=self.env, timeout=10).returncode == 0
            except subprocess.TimeoutExpired:
                return False
        wait_for(manages_a_new_window, what=f"{self.window_manager} to manage a new window")

    def window_manager_ready(self):
        """Whether the manager has claimed the screen: its check window exists and names itself."""
        if self.manager.poll() is not None:
            raise AssertionError(f"{self.window_manager} ended with status {self.manager.returncode}")
        check = re.search(r"window id # (0x[0-9a-f]+)", self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
        return bool(check) and "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run(
            "xprop", "-id", check.group(1), "_NET_SUPPORTING_WM_CHECK")

    def start_session_bus(self):
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.start_announcing(
            lambda fd: ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                        f"--address=unix:path={self.runtime}/bus", f"--print-address={fd}"], env=self.env)

    def start_announcing(self, command, env):
        """Starts a daemon of the session that writes where it can be reached on a descriptor it is given
        (command(fd) makes its command line), and returns that first line. Its number is its own choice,
        so sessions side by side never collide."""
        read_end, write_end = os.pipe()
        daemon = subprocess.Popen(command(str(write_end)), pass_fds=(write_end,), env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(daemon)
        with os.fdopen(read_end) as announced:
            line = announced.readline().strip()
        if not line:
            raise RuntimeError(f"{command('')[0]} did not start")
        return line

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            stop(process)
        if self.runtime:
            remove_folder(self.runtime)

    def run(self, *command, input=None, check=False, timeout=BOUND):
        result = subprocess.run(command, env=self.env, input=input, capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise AssertionError(f"{command} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout.decode(errors="replace")

    # The clipboard, as another program sees it.
    def clipboard(self, selection="clipboard", bound=BOUND):
        """(succeeded, bytes) of `xclip -o -selection clipboard`; a read that the owner has not answered
        within bound seconds has not succeeded."""
        try:
            result = subprocess.run(["xclip", "-o", "-selection", selection], env=self.env, capture_output=True,
                                    timeout=bound)
        except subprocess.TimeoutExpired:
            self.last_read_error = f"no answer within {bound:.0f} s"
            return False, b""
        # What xclip said of the last read, for the messages of tests that a failed read fails.
        self.last_read_error = result.stderr.decode(errors="replace").strip()
        return result.returncode == 0, result.stdout

    def selection_owner(self, name):
        """The window that owns the selection of that name ("CLIPBOARD", "_XSETTINGS_S0") on this display,
        0 for none: Xlib through ctypes, as no tool of x11-utils tells."""
        xlib = ctypes.CDLL("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XGetSelectionOwner.restype = ctypes.c_ulong
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = xlib.XOpenDisplay(self.env["DISPLAY"].encode())
        if not display:
            raise AssertionError(f"cannot open the display {self.env['DISPLAY']}")
        try:
            return xlib.XGetSelectionOwner(display, xlib.XInternAtom(display, name.encode(), 0))
        finally:
            xlib.XCloseDisplay(display)

    def set_clipboard(self, data, selection="clipboard"):
        name = selection.upper()
        before = self.selection_owner(name)
        # xclip stays in the background to serve; its output goes nowhere so this call returns at once.
        subprocess.run(["xclip", "-i", "-selection", selection], input=data, env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=BOUND)
        # xclip's parent returns before its child has sent the claim: a read made meanwhile would go to the
        # owner before, which may be a program held up on purpose that answers nobody. The claim is in once
        # another window owns the selection (xclip's child always makes a window of its own); only then is
        # it read, with the whole bound however busy the machine.
        wait_for(lambda: self.selection_owner(name) not in (0, before), what="xclip to claim the selection")
        succeeded, text = self.clipboard(selection)
        if (succeeded, text) != (True, data):
            raise AssertionError(f"the selection gave {text!r} ({self.last_read_error}) after xclip took it")

    def window_manager_caught_up(self):
        """Waits until the window manager has done what was asked of it before (a close request, say, that
        it passes on to the window): it takes requests in turn, so once it has acted on one asked now, it
        has acted on the earlier ones. What is asked now is one more desktop, which it shows on the root."""
        desktops = lambda: int(re.search(r"= (\d+)", self.run("xprop", "-root", "_NET_NUMBER_OF_DESKTOPS")).group(1))
        wanted = desktops() + 1
        self.run("xdotool", "set_num_desktops", str(wanted), check=True)
        wait_for(lambda: desktops() == wanted, what="the window manager to act on what was asked before")

    def click_window(self, window, x, y, repeat=1, button=1):
        """Clicks at a point of a window (in its pixels) with the pointer of this X server."""
        command = ["xdotool", "mousemove", "--window", window, str(x), str(y), "click"]
        if repeat > 1:
            command += ["--repeat", str(repeat), "--delay", "30"]
        self.run(*command, str(button), check=True)

    def keeper_pids(self):
        result = subprocess.run(["pgrep", "-x", "davlo-clipboard"], capture_output=True)
        pids = []
        for pid in result.stdout.split():
            try:
                with open(f"/proc/{int(pid)}/environ", "rb") as environ:
                    if f"DISPLAY={self.display}".encode() in environ.read().split(b"\0"):
                        pids.append(int(pid))
            except OSError:
                pass
        return pids

    def start(self, *arguments, env=None, binary=BINARY, own_group=False, cwd=None):
        """The program, started as from a terminal (in the folder cwd where given); own_group makes it the
        leader of a process group of its own, as a terminal's shell does."""
        return Stopwatch(self, [binary, *arguments], env, own_group, cwd)


class Stopwatch:
    """The real program, started as a user would, and the user's hands on it."""

    def __init__(self, session, command, env=None, own_group=False, cwd=None, stdin=subprocess.DEVNULL):
        self.session = session
        self.process = subprocess.Popen(command, env=env or session.env, stdin=stdin,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        process_group=0 if own_group else None, cwd=cwd)
        self.window = None

    def find_window(self):
        def visible():
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended early with status {self.process.returncode}")
            ids = self.session.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid),
                                   "--name", f"^{TITLE}$").split()
            return ids[0] if ids else None
        self.window = wait_for(visible, what="the window")
        wait_for(lambda: "IsViewable" in self.session.run("xwininfo", "-id", self.window), what="mapped")
        wait_for(lambda: self.session.run("xdotool", "getactivewindow").strip() == str(int(self.window, 0)),
                 what="the window to be active")
        # Mapped is not painted: on a busy machine the first paint comes later, and until then the window
        # shows whatever was on the screen there before (another copy's window, say).
        wait_for(self.painted, what="the window's first paint")
        return self.window

    def painted(self):
        """Whether the display shows its green digits on black."""
        image = self.image((10, 10, 160, 33))
        return any(image.pixel(x, image.height // 2)[1] > 100 for x in range(image.width))

    def geometry(self):
        info = self.session.run("xwininfo", "-id", self.window)
        if "Absolute upper-left X" not in info:
            status = self.process.poll()
            raise AssertionError(f"the window {self.window} is gone" +
                                 (f": the program ended with status {status}" if status is not None else ""))
        field = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
        return {"x": field("Absolute upper-left X"), "y": field("Absolute upper-left Y"),
                "width": field("Width"), "height": field("Height")}

    def prop(self, name):
        return self.session.run("xprop", "-id", self.window, name)

    def scale(self):
        return self.geometry()["width"] / 180.0

    def click(self, point, repeat=1, button=1):
        scale = self.scale()
        self.session.click_window(self.window, round(point[0] * scale), round(point[1] * scale), repeat, button)

    def is_active(self):
        return self.session.run("xdotool", "getactivewindow").strip() == str(int(self.window, 0))

    def key(self, *keys, delay_ms=12):
        # Real key strokes (XTEST) to the active window, so the window manager's own bindings see them too.
        # Keys go wherever the manager has put the focus: as a user looks before typing, this waits until
        # the manager reports this window as the active one (a copy started a moment ago may not be yet).
        wait_for(self.is_active, what="the window to be active before keys go to it")
        self.session.run("xdotool", "key", "--clearmodifiers", "--delay", str(delay_ms), *keys, check=True)

    def close(self):
        """Asks the window manager to close the window, as a taskbar's close command does: the request
        names the window, whichever has the keyboard, and goes through no key binding."""
        tool = os.environ.get("DAVLO_XCLOSE") or os.path.join(os.path.dirname(XGRAB), "xclose")
        self.session.run(tool, self.window, check=True)

    def type(self, text):
        self.session.run("xdotool", "type", "--delay", "5", text, check=True)

    def pixels(self, place):
        scale = self.scale()
        x, y, w, h = (round(v * scale) for v in place)
        return self.session.run(XGRAB, self.window, str(x), str(y), str(w), str(h)).strip()

    def image(self, place):
        """The pixels of a place of the client area (in the 180 x 180 window's pixels, scaled as the
        window is) as an Image."""
        scale = self.scale()
        x, y, w, h = (round(v * scale) for v in place)
        result = subprocess.run([XGRAB, "--ppm", self.window, str(x), str(y), str(w), str(h)],
                                env=self.session.env, capture_output=True, timeout=BOUND)
        if result.returncode != 0:
            raise AssertionError(f"could not read the pixels of {place}")
        return Image.from_ppm(result.stdout)

    def display_pixels(self):
        return self.pixels((10, 10, 160, 33))

    def wait_exit(self, bound=BOUND):
        """Waits for the program to end; returns (status, stdout, stderr). A program that does not end
        within the bound fails the test with what it was doing then: whether its window was still there
        and active, and where in the kernel each of its threads waited."""
        try:
            out, err = self.process.communicate(timeout=bound)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {bound:.0f} s: {self.state()}"
                                 f"{self.backtraces()}") from None
        return self.process.returncode, out, err

    def backtraces(self):
        """Where each thread of a program that hangs is, when gdb is there to tell."""
        if not shutil.which("gdb") or self.process.poll() is not None:
            return ""
        try:
            result = subprocess.run(["gdb", "-p", str(self.process.pid), "-batch", "-ex", "thread apply all bt"],
                                    capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            return ""
        lines = [line for line in result.stdout.decode(errors="replace").splitlines()
                 if line.startswith(("Thread ", "#"))]
        return "\n" + "\n".join(lines)

    def state(self):
        """A line on the program's state, for failure messages."""
        seen = []
        if self.window:
            try:
                mapped = "IsViewable" in self.session.run("xwininfo", "-id", self.window, timeout=5)
                seen.append(f"window {self.window} {'mapped' if mapped else 'not mapped'}, "
                            f"{'active' if self.is_active() else 'not active'}")
            except subprocess.TimeoutExpired:
                seen.append("the X server did not answer within 5 s")
        for task in sorted(os.listdir(f"/proc/{self.process.pid}/task")) if self.process.poll() is None else []:
            try:
                with open(f"/proc/{self.process.pid}/task/{task}/comm") as comm, \
                        open(f"/proc/{self.process.pid}/task/{task}/stat") as stat, \
                        open(f"/proc/{self.process.pid}/task/{task}/wchan") as wchan:
                    seen.append(f"thread {comm.read().strip()} {stat.read().split(') ')[1].split()[0]} "
                                f"in {wchan.read().strip() or '-'}")
            except OSError:
                pass
        return "; ".join(seen)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for pipe in (self.process.stdout, self.process.stderr):
            if pipe:
                pipe.close()


class SessionTest(unittest.TestCase):
    """One X session for each test, torn down with whatever the test started."""

    session_class = X11Session
    session_options = {}

    def setUp(self):
        self.session = self.session_class(**self.session_options).__enter__()
        self.programs = []
        self.managers = []
        self.addCleanup(self._tear_down)

    def _tear_down(self):
        for program in self.programs:
            program.kill()
        for pid in self.session.keeper_pids():
            os.kill(pid, signal.SIGKILL)
        self.session.__exit__(None, None, None)

    def start_manager(self, *options):
        """Starts the tests' clipboard manager; returns the file that it saves to."""
        saved = os.path.join(self.session.runtime, "manager-saved")
        open(saved, "wb").close()
        manager = subprocess.Popen([TEST_MANAGER, saved, *options], env=self.session.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.managers.append(manager)
        self.addCleanup(manager.stdout.close)
        self.addCleanup(stop, manager)
        self.assertEqual(manager.stdout.readline(), b"ready\n")
        return saved

    @contextmanager
    def launched(self, *arguments, env=None):
        """A program for one row of a table, ended when the row ends, pass or fail: a row that fails
        leaves no window behind over the next row's."""
        program = self.launch(*arguments, env=env)
        try:
            yield program
        finally:
            program.kill()

    def launch(self, *arguments, env=None, cwd=None):
        program = self.session.start(*arguments, env=env, cwd=cwd)
        self.programs.append(program)
        program.find_window()
        return program

    def assertEndsQuietly(self, program, bound=BOUND):
        status, out, err = program.wait_exit(bound)
        self.assertEqual(status, 0)
        self.assertEqual(out, b"")
        self.assertEqual(err, b"")
