"""The stopwatch's commands as a user gives them, and what the clipboard holds after the program has
ended, with no clipboard manager running (test_clipboard has the harder clipboard conditions)."""

import re
import time

from x11session import DISPLAY, LEFT_BUTTON, LIST, RIGHT_BUTTON, SessionTest, wait_for

TIME_LINE = rb"\d\d:\d\d:\d\d\.\d\d\r\n"


def seconds(line):
    h, m, s = line.decode().strip().split(":")
    return int(h) * 3600 + int(m) * 60 + float(s)


class Commands(SessionTest):
    def time_laps_and_exit_copy(self, program, laps=2):
        program.click(LEFT_BUTTON)  # Start
        for _ in range(laps):
            time.sleep(0.15)
            program.click(RIGHT_BUTTON)  # Lap Time
        time.sleep(0.15)
        program.click(LEFT_BUTTON)  # Stop
        program.click(RIGHT_BUTTON)  # Exit+Copy

    def test_times_reach_the_clipboard_after_exit_newest_first(self):
        program = self.launch()
        self.time_laps_and_exit_copy(program)
        self.assertEndsQuietly(program)
        succeeded, text = self.session.clipboard()
        self.assertTrue(succeeded)
        self.assertRegex(text, rb"\A(" + TIME_LINE + rb"){3}\Z")
        lines = text.split(b"\r\n")[:-1]
        self.assertGreater(seconds(lines[0]), seconds(lines[1]))
        self.assertGreater(seconds(lines[1]), seconds(lines[2]))
        self.assertGreater(seconds(lines[2]), 0.1)

        # The keeper holds it only until another program takes the clipboard, and leaves nothing behind.
        self.assertEqual(len(self.session.keeper_pids()), 1)
        self.session.set_clipboard(b"from another program")
        wait_for(lambda: not self.session.keeper_pids(), what="the keeper to go")
        self.assertEqual(self.session.clipboard(), (True, b"from another program"))

    def test_a_large_pasted_list_survives_exit(self):
        pasted = "".join(f"row {i:06d} \u00e9\u20ac\t{'x' * 80}\n" for i in range(11_000)).encode()
        self.assertGreater(len(pasted), 1_000_000)
        # Clicking into the list copies the (empty) list, so the paste comes from the primary selection,
        # with the middle button.
        self.session.set_clipboard(pasted, selection="primary")
        program = self.launch()
        program.click(LIST, button=2)
        # The paste is an edit of the list: its event copies the list, pasted text and all.
        expected = pasted.replace(b"\n", b"\r\n")
        wait_for(lambda: self.session.clipboard() == (True, expected), what="the pasted list on the clipboard")
        program.click(LEFT_BUTTON)
        program.click(LEFT_BUTTON)
        program.click(RIGHT_BUTTON)
        self.assertEndsQuietly(program)
        succeeded, text = self.session.clipboard()
        self.assertTrue(succeeded)
        self.assertRegex(text[:13], TIME_LINE)
        self.assertEqual(text[13:], expected)

    def test_exit_with_an_empty_list_leaves_another_programs_text(self):
        self.session.set_clipboard(b"kept")
        program = self.launch()
        program.click(RIGHT_BUTTON)
        self.assertEndsQuietly(program)
        self.assertEqual(self.session.clipboard(), (True, b"kept"))
        self.assertEqual(self.session.keeper_pids(), [])

    def test_clear_leaves_the_empty_text_after_exit(self):
        self.session.set_clipboard(b"before")
        program = self.launch()
        program.click(LEFT_BUTTON)
        program.click(LEFT_BUTTON)  # Stop
        program.click(LEFT_BUTTON)  # Clear: its list event copies the empty list
        program.click(RIGHT_BUTTON)  # Exit: nothing more to copy
        self.assertEndsQuietly(program)
        self.assertEqual(self.session.clipboard(), (True, b""))

    def test_double_clicks_act_on_the_button_now_shown(self):
        program = self.launch()
        program.click(LEFT_BUTTON, repeat=2)  # Start, then Stop in the same place
        program.click(RIGHT_BUTTON)  # Exit+Copy
        self.assertEndsQuietly(program)
        succeeded, text = self.session.clipboard()
        self.assertRegex(text, rb"\A" + TIME_LINE + rb"\Z")

        program = self.launch()
        program.click(LEFT_BUTTON)  # Start
        program.click(LEFT_BUTTON, repeat=2)  # Stop, then Clear
        program.click(RIGHT_BUTTON)  # Exit, list empty
        self.assertEndsQuietly(program)
        self.assertEqual(self.session.clipboard(), (True, b""))

    def test_closing_copies_nothing_new_but_keeps_what_a_list_event_copied(self):
        self.session.set_clipboard(b"foreign")
        program = self.launch()
        program.click(LEFT_BUTTON)
        program.click(LEFT_BUTTON)
        program.close()
        self.assertEndsQuietly(program)
        self.assertEqual(self.session.clipboard(), (True, b"foreign"))

        program = self.launch()
        program.click(LEFT_BUTTON)
        program.click(RIGHT_BUTTON)  # Lap Time
        program.click(LEFT_BUTTON)  # Stop
        program.click(LIST)  # The list's focus event copies it.
        wait_for(lambda: re.fullmatch(rb"(" + TIME_LINE + rb"){2}", self.session.clipboard()[1]),
                 what="the list on the clipboard")
        copied = self.session.clipboard()[1]
        program.close()
        self.assertEndsQuietly(program)
        self.assertEqual(self.session.clipboard(), (True, copied))

    def test_keyboard_alone_times_and_copies(self):
        program = self.launch()  # The focus starts on Start.
        program.key("space")  # Start; the focus stays in its place, now on Stop
        time.sleep(0.1)
        program.key("space")  # Stop; the focus is on Clear
        program.key("shift+Tab")  # back to Exit+Copy, the hidden buttons skipped
        program.key("space")
        self.assertEndsQuietly(program)
        succeeded, text = self.session.clipboard()
        self.assertRegex(text, rb"\A" + TIME_LINE + rb"\Z")
        self.assertGreater(seconds(text), 0.05)

    def test_what_the_user_copied_from_the_display_survives_the_end(self):
        program = self.launch()
        program.click(DISPLAY)
        program.key("ctrl+a", "ctrl+c")
        wait_for(lambda: self.session.clipboard() == (True, b"00:00:00"), what="the copied display text")
        program.close()
        self.assertEndsQuietly(program)
        self.assertEqual(self.session.clipboard(), (True, b"00:00:00"))

    def test_typed_text_is_copied_by_exit_in_ready(self):
        program = self.launch()
        program.click(LIST)
        program.type("note")
        program.click(RIGHT_BUTTON)
        self.assertEndsQuietly(program)
        self.assertEqual(self.session.clipboard(), (True, b"note\r\n"))
