"""What the program does when its world ends around it: a logout's SIGTERM, an X server that dies."""

import re
import signal

from vocabulary import TIME_LINE, press, press_stop
from x11session import SessionTest, wait_for


class Faults(SessionTest):
    def test_sigterm_ends_it_like_the_close_box(self):
        program = self.launch()
        press(program, "Start")
        press(program, "Lap Time")
        press(program, "list")  # copies the one lap
        press_stop(program)  # the list loses the focus first, then gets the final time
        wait_for(lambda: re.fullmatch(TIME_LINE, self.session.clipboard()[1]), what="the lap on the clipboard")
        copied = self.session.clipboard()[1]
        program.process.send_signal(signal.SIGTERM)
        self.assertEndsQuietly(program)
        self.assertEqual(self.session.clipboard(), (True, copied), "nothing new is copied, nothing is lost")

    def test_x_server_dying_while_running_ends_it_with_status_zero(self):
        program = self.launch()
        ready = program.display_pixels()
        press(program, "Start")
        wait_for(lambda: program.display_pixels() != ready, what="the display to count")
        self.session.processes[0].kill()  # Xvfb
        self.assertEndsQuietly(program)
        self.assertEqual(self.session.keeper_pids(), [])

    def test_a_keeper_whose_x_server_dies_exits(self):
        program = self.launch()
        press(program, "Start", "Stop")
        press(program, "Exit+Copy")
        self.assertEndsQuietly(program)
        keepers = wait_for(self.session.keeper_pids, what="the keeper")
        self.session.processes[0].kill()
        wait_for(lambda: not self.session.keeper_pids(), what="the keeper to exit")
        self.assertEqual(len(keepers), 1)
