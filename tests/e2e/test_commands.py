"""The stopwatch's commands as a user gives them, and what the clipboard holds after the program has
ended, with no clipboard manager running, where only the Linux program is tried (test_scenarios has the
timings that both programs go through, test_clipboard the harder clipboard conditions)."""

from vocabulary import PLACES, TIME_LINE, press
from x11session import SessionTest, wait_for


class Commands(SessionTest):
    def test_a_large_pasted_list_survives_exit(self):
        pasted = "".join(f"row {i:06d} \u00e9\u20ac\t{'x' * 80}\n" for i in range(11_000)).encode()
        self.assertGreater(len(pasted), 1_000_000)
        # Clicking into the list copies the (empty) list, so the paste comes from the primary selection,
        # with the middle button.
        self.session.set_clipboard(pasted, selection="primary")
        program = self.launch()
        program.click(PLACES["list"], button=2)
        # The paste is an edit of the list: its event copies the list, pasted text and all.
        expected = pasted.replace(b"\n", b"\r\n")
        wait_for(lambda: self.session.clipboard() == (True, expected), what="the pasted list on the clipboard")
        press(program, "Start", "Stop", "Exit+Copy")
        self.assertEndsQuietly(program)
        succeeded, text = self.session.clipboard()
        self.assertTrue(succeeded)
        self.assertRegex(text[:13], TIME_LINE)
        self.assertEqual(text[13:], expected)
