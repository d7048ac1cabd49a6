"""The installed package, run as an ordinary user would run it: DAVLO_BINARY (/usr/bin/davlo-stopwatch, say) in a
real X session, a timing with Exit+Copy, and the times on the clipboard after the program has ended."""

import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "x11"))
from vocabulary import press, time_lines  # noqa: E402
from x11session import SessionTest, wait_for  # noqa: E402


class InstalledPackage(SessionTest):
    def test_timing_as_an_unprivileged_user(self):
        self.assertNotEqual(os.geteuid(), 0, "run this as an ordinary user")
        program = self.launch()
        self.assertEqual(program.geometry()["width"], 180)
        # A desktop's dock tells the running window apart from its menu entry unless the entry names the
        # window's class.
        prefix = os.path.dirname(os.path.dirname(os.path.realpath(os.environ["DAVLO_BINARY"])))
        with open(os.path.join(prefix, "share/applications/example.davlo.StopWatch.desktop")) as entry:
            named = re.search(r"^StartupWMClass=(.*)$", entry.read(), re.M)
        self.assertIsNotNone(named, "the desktop entry names no window class")
        self.assertEqual(re.findall(r'"([^"]*)"', program.prop("WM_CLASS"))[1], named.group(1))
        press(program, "Start")
        time.sleep(0.1)
        press(program, "Lap Time", "Stop", "Exit+Copy")
        self.assertEndsQuietly(program)
        succeeded, text = self.session.clipboard()
        self.assertTrue(succeeded)
        self.assertRegex(text, time_lines(2))
        keeper = wait_for(self.session.keeper_pids, what="the keeper")[0]
        with open(f"/proc/{keeper}/status") as status:
            uid = next(line for line in status if line.startswith("Uid:")).split()[1]
        self.assertEqual(int(uid), os.getuid())
        # The keeper is the program's own file: the installation holds no second executable.
        self.assertEqual(os.readlink(f"/proc/{keeper}/exe"), os.path.realpath(os.environ["DAVLO_BINARY"]))
