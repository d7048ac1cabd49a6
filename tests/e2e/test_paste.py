"""What users paste into the two boxes, with every gesture Linux offers for it (a middle click, Ctrl+V,
Shift+Insert, the context menu's Paste), whatever the selection holds: nothing at all (nobody owns it, as
in a fresh session or once the program that copied has ended), data that is not text, or text.

Each row times two laps, pastes, then leaves with Exit+Copy: the program must live through the paste,
the list must hold what the user expects (the pasted text where text was offered into the list, else
the times alone), and that list must reach the clipboard after the end.
"""

import subprocess
import unittest

from vocabulary import PLACES, TIME_LINE, press
from x11session import BOUND, SessionTest, wait_for

PASTED = b"pasted-text"


class Paste(SessionTest):
    # What the selection holds when the paste comes.

    def copy_by_another_program(self, selection, data, *options):
        # xclip stays in the background to serve; its output goes nowhere so this call returns at once.
        subprocess.run(["xclip", "-i", "-selection", selection, *options], input=data, env=self.session.env,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=BOUND)

    def owned_by_nobody(self, selection):
        # A program copies, is read once and ends: the selection is left without an owner.
        self.copy_by_another_program(selection, b"gone", "-l", "1")
        wait_for(lambda: not self.session.clipboard(selection)[0], what=f"{selection} to lose its owner")

    def offers_no_text(self, selection):
        self.copy_by_another_program(selection, b"\x89PNG\r\n", "-t", "image/png")
        wait_for(lambda: self.session.run("xclip", "-o", "-selection", selection, "-t", "TARGETS").split()
                 == ["TARGETS", "image/png"], what=f"{selection} to offer an image alone")

    def offers_text(self, selection):
        self.session.set_clipboard(PASTED, selection=selection)

    # The gestures. The keys and the context menu paste CLIPBOARD into the box that has the focus; a
    # click into the list copies the list to CLIPBOARD, so the selection is set after that click.

    def middle_click(self, program, box, offer):
        offer("primary")
        program.click(PLACES[box], button=2)

    def keys(self, *keys):
        def paste(program, box, offer):
            press(program, box)
            offer("clipboard")
            program.key(*keys)
        return paste

    def context_menu(self, program, box, offer):
        press(program, box)
        offer("clipboard")
        program.click(PLACES[box], button=3)
        wait_for(lambda: self.menu(program), what="the context menu")
        # "&Paste": the key takes it where it is offered; where it is not, the menu stays and Escape
        # closes it.
        self.session.run("xdotool", "key", "p", check=True)
        if self.menu(program):
            self.session.run("xdotool", "key", "Escape", check=True)
        wait_for(lambda: not self.menu(program), what="the context menu to close")

    def menu(self, program):
        """The program's visible windows besides its main window and a tooltip: the context menu."""
        ids = self.session.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(program.process.pid),
                               "--name", "").split()
        return [i for i in ids if i != program.window
                and "_NET_WM_WINDOW_TYPE_TOOLTIP" not in self.session.run("xprop", "-id", i, "_NET_WM_WINDOW_TYPE")]

    def check(self, gesture, box, offer):
        with self.launched() as program:
            press(program, "Start")
            press(program, "Lap Time")
            press(program, "Stop")
            gesture(program, box, offer)
            pasted_into_the_list = box == "list" and offer == self.offers_text
            if pasted_into_the_list:
                # The paste is an edit of the list, which copies it.
                wait_for(lambda: PASTED in self.session.clipboard()[1], what="the edited list copied")
            press(program, "Exit+Copy")
            self.assertEndsQuietly(program)
            succeeded, text = self.session.clipboard()
            self.assertTrue(succeeded, self.session.last_read_error)
            if pasted_into_the_list:
                # Pasted where the click put the caret: somewhere in or below the two times.
                self.assertEqual(text.count(PASTED), 1, text)
                self.assertRegex(text.replace(PASTED, b"", 1), rb"\A(" + TIME_LINE + rb"){2}(\r\n)?\Z")
            else:
                self.assertRegex(text, rb"\A(" + TIME_LINE + rb"){2}\Z")

    def paste_everything_into(self, box):
        gestures = {"middle click": self.middle_click, "Ctrl+V": self.keys("ctrl+v"),
                    "Shift+Insert": self.keys("shift+Insert"), "context menu": self.context_menu}
        offers = {"no owner": self.owned_by_nobody, "no text": self.offers_no_text, "text": self.offers_text}
        for gesture_name, gesture in gestures.items():
            for offer_name, offer in offers.items():
                with self.subTest(gesture=gesture_name, selection=offer_name):
                    self.check(gesture, box, offer)

    def test_pastes_into_the_list(self):
        self.paste_everything_into("list")

    def test_pastes_into_the_display(self):
        self.paste_everything_into("display")


if __name__ == "__main__":
    unittest.main()
