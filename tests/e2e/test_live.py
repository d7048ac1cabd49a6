"""The live display: how often it is updated, and what becomes of text typed into it (test_scenarios has
its counting and holding still that both programs show)."""

import re
import time

from vocabulary import TIME, press
from x11session import BOUND, SessionTest, wait_for

WHOLE_TIME = re.compile(rb"\A" + TIME + rb"\Z")


class LiveDisplay(SessionTest):
    def display_text(self, program):
        """What the display holds, read the way a user would: select all, copy, look at the clipboard once
        the program has copied. The keys are handled a moment after they are given, and an update of a
        running display between the two keys takes the selection away, so a copy that has not arrived is
        asked for again."""
        self.session.set_clipboard(b"marker")
        press(program, "display")

        def copied():
            program.key("ctrl+a", "ctrl+c", delay_ms=0)
            succeeded, text = self.session.clipboard()
            return text if succeeded and text != b"marker" else None
        return wait_for(copied, what="the display's text on the clipboard")

    def test_display_is_updated_many_times_a_second(self):
        # Forty updates a second by design. A loaded machine may stretch any one second, so one second
        # within the bound that shows ten different times is enough; a pause ten times too long never
        # shows more than five.
        enough = 10
        program = self.launch()
        press(program, "Start")
        deadline = time.monotonic() + BOUND
        best = 0
        while best < enough and time.monotonic() < deadline:
            seen = set()
            second_ends = time.monotonic() + 1
            while time.monotonic() < second_ends:
                seen.add(program.display_pixels())
            best = max(best, len(seen))
        self.assertGreaterEqual(best, enough, "different times shown in the best second")
        program.close()
        self.assertEndsQuietly(program)

    def test_text_typed_into_the_display_is_replaced_while_running(self):
        program = self.launch()
        press(program, "display")
        program.key("End")
        program.type("zz")
        self.assertEqual(self.display_text(program), b"00:00:00zz", "typed text stays while ready")

        press(program, "Start")
        press(program, "display")
        program.type("zz")
        wait_for(lambda: WHOLE_TIME.match(self.display_text(program)), what="the next update to replace the text")
        program.close()
        self.assertEndsQuietly(program)

    def test_closing_while_running_ends_promptly_with_status_zero(self):
        program = self.launch()
        ready = program.display_pixels()
        press(program, "Start")
        wait_for(lambda: program.display_pixels() != ready, what="the display to run")
        started = time.monotonic()
        program.close()
        self.assertEndsQuietly(program)
        self.assertLess(time.monotonic() - started, BOUND)
        self.assertEqual(self.session.keeper_pids(), [], "nothing was copied, so nothing is kept")
