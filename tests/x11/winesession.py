"""The Windows .exe under Wine, in Xvfb with openbox, driven with xdotool like the Linux program. Wine
hands the Windows clipboard to X11 as UTF8_STRING and turns CR LF into LF on the way, so the lines read
back here end in LF; on Windows itself the text holds CR LF (the binding's tests check that in-process)."""

import os
import shutil
import subprocess
import tempfile
import unittest

import x11session
from vocabulary import StopwatchContext
from x11session import TITLE, X11Session, wait_for

EXE = os.environ.get("DAVLO_WINDOWS_EXE")
STAY = os.environ.get("DAVLO_WINE_STAY")
SEND_CLOSE = os.environ.get("DAVLO_WINE_SEND_CLOSE")
WINDOW_RECTS = os.environ.get("DAVLO_WINE_WINDOW_RECTS")
XGRAB = os.environ.get("DAVLO_XGRAB")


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
class WindowsProgram(StopwatchContext, WineSession):
    """The .exe on the desktop of a Wine session shared by the tests of one class."""

    platform = "wine"
    line_end = b"\n"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if XGRAB:
            x11session.XGRAB = XGRAB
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

    def assertEnds(self, program):
        status, out, err = program.wait_exit(60)
        self.assertEqual((status, out, err), (0, b"", b""))
        wait_for(lambda: not self.session.run("xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$"),
                 what="the window to go")
