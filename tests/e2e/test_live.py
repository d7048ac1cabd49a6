"""The live display: it counts while the watch runs and holds still once it has stopped."""

import re
import time

from x11session import BOUND, DISPLAY, LEFT_BUTTON, RIGHT_BUTTON, SessionTest, wait_for

TIME = re.compile(rb"\A\d\d:\d\d:\d\d\.\d\d\Z")


class LiveDisplay(SessionTest):
    def distinct_faces(self, program, count):
        """Waits until the display has shown count different pictures."""
        seen = set()
        wait_for(lambda: seen.add(program.display_pixels()) or len(seen) >= count, what="the display to count")
        return seen

    def display_text(self, program):
        """What the display holds, read the way a user would: select all, copy, look at the clipboard once
        the program has copied. The keys are handled a moment after they are given, and an update of a
        running display between the two keys takes the selection away, so a copy that has not arrived is
        asked for again."""
        self.session.set_clipboard(b"marker")
        program.click(DISPLAY)

        def copied():
            program.key("ctrl+a", "ctrl+c", delay_ms=0)
            succeeded, text = self.session.clipboard()
            return text if succeeded and text != b"marker" else None
        return wait_for(copied, what="the display's text on the clipboard")

    def test_display_counts_while_running_and_holds_after_stop(self):
        program = self.launch()
        ready = program.display_pixels()
        program.click(LEFT_BUTTON)
        wait_for(lambda: program.display_pixels() != ready, what="the first update")
        self.distinct_faces(program, 5)

        program.click(LEFT_BUTTON)  # Stop
        stopped = wait_for(lambda: program.pixels((10, 53, 70, 40)) != ready and program.display_pixels(),
                           what="Stop")
        # Held still over many refresh periods.
        for _ in range(20):
            time.sleep(0.025)
            self.assertEqual(program.display_pixels(), stopped)
        program.click(RIGHT_BUTTON)  # Exit+Copy: the recorded final time is the one on the display.
        self.assertEndsQuietly(program)

    def test_display_is_updated_many_times_a_second(self):
        # Forty updates a second by design. A loaded machine may stretch any one second, so one second
        # within the bound that shows ten different times is enough; a pause ten times too long never
        # shows more than five.
        enough = 10
        program = self.launch()
        program.click(LEFT_BUTTON)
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
        program.click(DISPLAY)
        program.key("End")
        program.type("zz")
        self.assertEqual(self.display_text(program), b"00:00:00zz", "typed text stays while ready")

        program.click(LEFT_BUTTON)
        program.click(DISPLAY)
        program.type("zz")
        wait_for(lambda: TIME.match(self.display_text(program)), what="the next update to replace the text")
        program.close()
        self.assertEndsQuietly(program)

    def test_closing_while_running_ends_promptly_with_status_zero(self):
        program = self.launch()
        ready = program.display_pixels()
        program.click(LEFT_BUTTON)
        wait_for(lambda: program.display_pixels() != ready, what="the display to run")
        started = time.monotonic()
        program.close()
        self.assertEndsQuietly(program)
        self.assertLess(time.monotonic() - started, BOUND)
        self.assertEqual(self.session.keeper_pids(), [], "nothing was copied, so nothing is kept")
