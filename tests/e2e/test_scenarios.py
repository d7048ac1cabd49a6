"""A user's timings from the start of the program to its end, and what the clipboard offers afterwards,
run against both programs: the Linux one (OnLinux) and the Windows .exe under Wine (UnderWine, run by the
Windows build's tests). Each row says what the user does, step by step, what the clipboard then offers,
and in its last column what differs between the two programs. What differs for every row is the
context's: the line end that Wine's clipboard bridge turns into LF, and how an end is seen."""

import time
import unittest
from typing import Callable, NamedTuple

import vocabulary
from vocabulary import PLACES, LinuxProgram, held_up, lap_lines, press, press_stop, seconds
from winesession import WindowsProgram
from x11session import wait_for

NAVIGATION = ("Left", "Right", "Up", "Down", "Home", "End", "Prior", "Next")


# Steps: a caption is pressed; any other step is called with the test, the program and the row's memory.
def apart(test, program, memory):
    """A user's pause between two commands, long enough for their times to differ."""
    time.sleep(0.15)


def keys(*names):
    return lambda test, program, memory: program.key(*names)


def held(*captions):
    """The captions pressed while the program is held up: the clicks arrive as one batch, and each must act
    on what the click before it left."""
    def step(test, program, memory):
        with held_up(program):
            press(program, *captions)
    return step


def double(first, second):
    """A double click on the place of first that second takes over after the first click."""
    assert PLACES[first] == PLACES[second]
    return lambda test, program, memory: press(program, first, repeat=2)


def typed(text):
    return lambda test, program, memory: program.type(text)


def copied(count=None, text=None):
    """Waits until the clipboard offers count time lines (or exactly text) and remembers what it offers."""
    def step(test, program, memory):
        def offered():
            succeeded, offer = test.session.clipboard()
            if not succeeded:
                return None
            if text is not None:
                return offer == text
            lines = test.lap_lines()
            return lines is not None and len(lines) == count
        wait_for(offered, what="the list on the clipboard")
        memory["copied"] = test.session.clipboard()[1]
    return step


def starts_counting(test, program, memory):
    """Start, then the display shows many different times."""
    ready = program.display_pixels()
    press(program, "Start")
    wait_for(lambda: program.display_pixels() != ready, what="the first update")
    seen = set()
    wait_for(lambda: seen.add(program.display_pixels()) or len(seen) >= 5, what="the display to count")
    test.assertGreaterEqual(len(seen - {ready}), 4)


def stops_and_holds(test, program, memory):
    """Stop, and once the left place has changed and the display has shown one time over four refresh
    periods, the display holds still over many more."""
    face = press_stop(program)
    for _ in range(20):
        time.sleep(0.025)
        test.assertEqual(program.display_pixels(), face)


def close_box(test, program, memory):
    vocabulary.close_box(test.session, program)


def close_request(test, program, memory):
    program.close()


# What the clipboard offers once the program has ended: each check is called with the test and the offer.
def offers(expected):
    return lambda test, text, memory: test.assertEqual(text, expected)


def offers_lines(*lines):
    """Exactly these lines, each with the line end that X clients read."""
    return lambda test, text, memory: test.assertEqual(text, b"".join(line + test.line_end for line in lines))


def offers_the_copy(test, text, memory):
    test.assertEqual(text, memory["copied"])


def times(count):
    """Exactly count time lines."""
    return lambda test, text, memory: test.assertRegex(text, test.time_lines(count))


def newest_first(count, longer_than):
    """Exactly count time lines, each longer than the one below it, the oldest longer than longer_than."""
    def check(test, text, memory):
        test.assertRegex(text, test.time_lines(count))
        lines = [seconds(line) for line in lap_lines(text, test.line_end)]
        for newer, older in zip(lines, lines[1:]):
            test.assertGreater(newer, older)
        test.assertGreater(lines[-1], longer_than)
    return check


# What the platforms keep of the offer after the end: on Linux the program's keeper, on Wine its desktop.
def kept_until_another_program_takes_it(test, text, memory):
    """The keeper holds it only until another program takes the clipboard, and leaves nothing behind."""
    test.assertEqual(len(test.session.keeper_pids()), 1)
    test.session.set_clipboard(b"from another program")
    wait_for(lambda: not test.session.keeper_pids(), what="the keeper to go")
    test.assertEqual(test.session.clipboard(), (True, b"from another program"))


def no_keeper(test, text, memory):
    test.assertEqual(test.session.keeper_pids(), [])


def still_offered_a_while_later(test, text, memory):
    """Wine's desktop, which serves it to X11, has not gone with the program."""
    time.sleep(2)
    test.assertEqual(test.session.clipboard(), (True, text))


# What another program has put on the clipboard before a row that needs nothing else there starts: no row's
# check accepts it, so none passes on what the row before it left.
UNRELATED = b"copied by another program before the row"


class Scenario(NamedTuple):
    what: str
    before: bytes  # what another program has put on the clipboard before the start
    steps: tuple
    then: Callable  # the check of the clipboard's offer after the end
    differs: dict = {}  # by platform, a further check of the offer after the end


SCENARIOS = [
    Scenario("two laps, then Exit+Copy: the times newest first", UNRELATED,
             ("Start", apart, "Lap Time", apart, "Lap Time", apart, "Stop", "Exit+Copy"),
             newest_first(3, longer_than=0.1),
             {"linux": kept_until_another_program_takes_it, "wine": still_offered_a_while_later}),
    Scenario("Clear, then Exit at once: the empty text", b"before", ("Start", "Stop", "Clear", "Exit"),
             offers(b"")),
    Scenario("Clear empties the clipboard while the program runs", b"before",
             ("Start", "Stop", "Clear", copied(text=b""), "Exit"), offers(b"")),
    Scenario("the close box after a timing copies nothing", b"foreign", ("Start", "Stop", close_box),
             offers(b"foreign")),
    Scenario("a close request after a timing copies nothing", b"foreign", ("Start", "Stop", close_request),
             offers(b"foreign")),
    Scenario("a close request keeps what the list's focus copied", UNRELATED,
             ("Start", "Lap Time", "Stop", "list", copied(2), close_request), offers_the_copy),
    Scenario("the display counts while running and holds after Stop; the list copies the final time", UNRELATED,
             (starts_counting, stops_and_holds, "list", copied(1), "Exit+Copy"), offers_the_copy),
    Scenario("Exit with an empty list leaves another program's text", b"kept", ("Exit",), offers(b"kept"),
             {"linux": no_keeper}),
    Scenario("a double click on Start starts, then stops", UNRELATED, (double("Start", "Stop"), "Exit+Copy"), times(1)),
    Scenario("a double click on Stop stops, then clears", UNRELATED, ("Start", double("Stop", "Clear"), "Exit"),
             offers(b"")),
    Scenario("the keyboard alone times and copies", UNRELATED,
             (keys("space"), apart, keys("space"), keys("shift+Tab"), keys("space")),
             newest_first(1, longer_than=0.05)),
    Scenario("what the user copied from the display survives the end", UNRELATED,
             ("display", keys("ctrl+a", "ctrl+c"), copied(text=b"00:00:00"), close_request), offers(b"00:00:00")),
    Scenario("text typed into the list in Ready is copied by Exit", UNRELATED, ("list", typed("note"), "Exit"),
             offers_lines(b"note")),
    # Clicks given while the program is held up: each acts on what the window shows after the one before.
    Scenario("batched Start, Stop", b"foreign", (held("Start", "Stop"), "Exit+Copy"), times(1)),
    Scenario("batched Start, Lap Time", b"foreign", (held("Start", "Lap Time"), "Stop", "Exit+Copy"), times(2)),
    Scenario("batched Start, Stop, Clear", b"foreign", (held("Start", "Stop", "Clear"), "Exit"), offers(b"")),
    Scenario("batched Start, Lap Time, Stop, Exit+Copy", b"foreign", (held("Start", "Lap Time", "Stop", "Exit+Copy"),),
             times(2)),
    # The focus starts on Start and stays in the left place while Start, Stop and Clear take turns there:
    # Space starts, then stops. Had a key moved the focus, Space would have pressed Exit or typed into the
    # list.
    Scenario("only Tab moves the focus", UNRELATED,
             (keys(*NAVIGATION, "space"), keys(*NAVIGATION, "space"), keys(*NAVIGATION), "Exit+Copy"), times(1)),
]


class Scenarios:
    def test_scenarios(self):
        for scenario in SCENARIOS:
            with self.subTest(scenario.what):
                self.end_keepers()
                self.session.set_clipboard(scenario.before)
                program = self.launch()
                memory = {}
                try:
                    for step in scenario.steps:
                        if isinstance(step, str):
                            press(program, step)
                        else:
                            step(self, program, memory)
                    self.assertEnds(program)
                finally:
                    program.kill()
                succeeded, text = self.session.clipboard()
                self.assertTrue(succeeded, self.session.last_read_error)
                scenario.then(self, text, memory)
                if self.platform in scenario.differs:
                    scenario.differs[self.platform](self, text, memory)


class OnLinux(Scenarios, LinuxProgram):
    pass


class UnderWine(Scenarios, WindowsProgram):
    pass


if __name__ == "__main__":
    unittest.main()
