"""What the clipboard holds after the program has ended, under the conditions users have: a slow X link
for the clipboard keeper, a newer copy made while the keeper starts or claims the clipboard, or as the
program ends, pastes in progress when the keeper loses the clipboard, clipboard managers that save the
text or only say so, and the program's file copied alone.

Each row of the table is one condition: Exit+Copy (or the row's own way out), the program ends, then the check.
"""

import os
import re
import shutil
import signal
import subprocess
import time
import unittest

from x11session import BINARY, BOUND, LIST, SLOW_X_LINK, TEST_READER, SessionTest, stop, wait_for
from vocabulary import TIME_LINE, press

KEEPER = "davlo-clipboard-keeper"
HELD_SECONDS = 2.0


def pasted_list(size):
    """A list of at least size bytes (UTF-8, with characters beyond Latin-1) to paste into the program."""
    row = "row {:06d} \u00e9\u20ac\t" + "x" * 80 + "\n"
    return "".join(row.format(i) for i in range(size // 95 + 1)).encode()


def latin1(utf8):
    """What the old STRING target carries: ISO Latin-1, every character beyond it a question mark."""
    return "".join(c if ord(c) < 256 else "?" for c in utf8.decode()).encode("latin-1")


class Condition:
    """One row: the list to paste first (bytes), what to add to the program's environment, what to do
    before the program starts, how the user leaves (Exit+Copy unless the row says), what to do while it
    ends, and after it has ended; whether the program leads a process group of its own, as one started
    from a terminal does."""

    def __init__(self, name, paste=b"", env=None, before=None, leave=None, during=None, after=None,
                 ends="quietly", own_group=False):
        self.name, self.paste, self.env, self.own_group = name, paste, env or {}, own_group
        self.before = before or (lambda test: None)
        self.leave = leave or (lambda test, program: press(program, "Exit+Copy"))
        self.during = during or (lambda test, program: None)
        self.after = after
        self.ends = ends


class AfterTheEnd(SessionTest):
    # Helpers that the rows use.

    def held_at_the_gate(self):
        """Waits until the row's SLOW_X_PROGRAM is held at the gate: the keeper at its first word to the X
        server, after it has read the text it keeps, or at the request that SLOW_X_GATE_OPCODE names."""
        wait_for(lambda: os.path.exists(self.gate + ".held"), what="the program at the gate")

    def open_gate(self):
        open(self.gate, "w").close()

    def assertHeldFor(self, expected, seconds=HELD_SECONDS):
        """The clipboard holds expected, and still does seconds after the program's end."""
        wait_for(lambda: self.session.clipboard() == (True, expected), what="the text on the clipboard")
        def read_during_the_hold():
            read = self.session.clipboard()
            self.assertEqual(read, (True, expected), f"xclip: {self.session.last_read_error!r}, keepers "
                             f"{self.session.keeper_pids()}, {time.monotonic() - self.ended:.2f} s after the end")
        while time.monotonic() < self.ended + seconds:
            read_during_the_hold()
            time.sleep(0.1)
        read_during_the_hold()
        self.assertEqual(len(self.session.keeper_pids()), 1)

    def read(self, *targets, hold=False):
        """Starts the tests' clipboard reader for targets; returns it and the prefix of its files."""
        prefix = os.path.join(self.session.runtime, "read")
        reader = subprocess.Popen([TEST_READER, prefix, *targets] + (["--hold-after-first"] if hold else []),
                                  env=self.session.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(reader.stdout.close)
        self.addCleanup(reader.stdin.close)
        self.addCleanup(stop, reader)
        return reader, prefix

    def assertReadInFull(self, reader, prefix, expected):
        # The reader gives up by itself after ten seconds without progress.
        out = reader.stdout.read()
        reader.wait(BOUND)
        lines = out.decode().split()
        for i, data in enumerate(expected):
            with self.subTest(target=i):
                self.assertIn(f"end {i} {len(data)}", out.decode(), out.decode())
                with open(f"{prefix}.{i}", "rb") as f:
                    self.assertEqual(f.read(), data)
        self.assertEqual(reader.returncode, 0, lines)

    # The conditions.

    def slow_link(self, program, copied):
        self.assertHeldFor(copied)

    def newer_copy_while_the_keeper_starts(self, program):
        self.held_at_the_gate()
        self.session.set_clipboard(b"NEWER")
        self.open_gate()

    def newer_copy_stays(self, program, copied):
        wait_for(lambda: not self.session.keeper_pids() or self.session.clipboard() != (True, b"NEWER"),
                 what="the keeper to give up")
        self.assertEqual(self.session.clipboard(), (True, b"NEWER"))
        self.assertEqual(self.session.keeper_pids(), [])

    def closed_as_another_program_copies(self, program):
        # The close box after the list's copy: the program ends holding the list, Qt finds it still does
        # and offers the list for keeping, and another program copies before the program's own check of the
        # clipboard's owner, which is where the program is held (its window still there: the keeper is to
        # take over while the window is active).
        os.remove(self.gate)
        program.close()
        self.held_at_the_gate()
        self.session.set_clipboard(b"NEWER")
        self.open_gate()

    def left_to_the_other_program(self, program, copied):
        # A keeper started now would take the clipboard from the other program with the stale list. It would
        # be started before the program ends, so with the program gone, any process of the program's file on
        # this display is a keeper, whether or not it has taken its own name yet.
        self.assertEqual(self.session.clipboard(), (True, b"NEWER"))
        self.assertEqual(self.processes_of_the_program_file(), [], "a keeper was started")

    def processes_of_the_program_file(self):
        pids = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    if (os.readlink(f"/proc/{pid}/exe") == os.path.realpath(self.binary)
                            and f"DISPLAY={self.session.display}".encode() in environ.read().split(b"\0")):
                        pids.append(int(pid))
            except OSError:
                pass
        return pids

    def killed_while_the_keeper_starts(self, program):
        self.held_at_the_gate()
        program.kill()
        self.open_gate()

    def slow_reader_while_another_program_copies(self, program, copied):
        wait_for(lambda: self.session.clipboard() == (True, copied), what="the keeper to offer the list")
        reader, prefix = self.read("UTF8_STRING", hold=True)
        self.assertEqual(reader.stdout.readline(), b"piece\n")
        self.session.set_clipboard(b"another program's")
        reader.stdin.write(b"go on\n")
        reader.stdin.flush()
        self.assertReadInFull(reader, prefix, [copied])
        wait_for(lambda: not self.session.keeper_pids(), what="the keeper to end")
        self.assertEqual(self.session.clipboard(), (True, b"another program's"))

    def frozen_reader_while_another_program_copies(self, program, copied):
        wait_for(lambda: self.session.clipboard() == (True, copied), what="the keeper to offer the list")
        reader, _ = self.read("UTF8_STRING", hold=True)
        self.assertEqual(reader.stdout.readline(), b"piece\n")
        reader.send_signal(signal.SIGSTOP)
        self.addCleanup(lambda: reader.poll() is None and reader.send_signal(signal.SIGCONT))
        self.session.set_clipboard(b"another program's")
        # A reader that never asks for its next piece holds the keeper for a bounded time only.
        wait_for(lambda: not self.session.keeper_pids(), what="the keeper to drop the stalled paste")
        self.assertEqual(self.session.clipboard(), (True, b"another program's"))

    def two_transfers_to_one_window(self, program, copied):
        wait_for(lambda: self.session.clipboard() == (True, copied), what="the keeper to offer the list")
        reader, prefix = self.read("UTF8_STRING", "STRING")
        self.assertReadInFull(reader, prefix, [copied, latin1(copied)])
        self.assertEqual(len(self.session.keeper_pids()), 1)

    def terminal_closed_after_the_end(self, program, copied):
        # The terminal the program was started from closes after the program has ended: its whole process
        # group is hung up. The keeper leads a session of its own, so the text stays.
        wait_for(lambda: self.session.clipboard() == (True, copied), what="the keeper to offer the list")
        try:
            os.killpg(program.process.pid, signal.SIGHUP)
        except ProcessLookupError:
            pass  # Nobody is left in the program's group.
        self.assertHeldFor(copied)

    def manager_saves_nothing(self, program, copied):
        self.assertHeldFor(copied)

    def manager_takes_it(self, program, copied):
        wait_for(lambda: os.path.getsize(self.saved) == len(copied), what="the manager to save the text")
        with open(self.saved, "rb") as f:
            self.assertEqual(f.read(), copied)
        wait_for(lambda: not self.session.keeper_pids(), what="the keeper to leave it to the manager")
        self.assertEqual(self.session.clipboard(), (True, copied))

    def program_file_alone(self):
        """The program's file copied alone into an empty folder, as a user copies it to ~/bin."""
        folder = os.path.join(self.session.runtime, "alone")
        os.mkdir(folder)
        self.binary = shutil.copy(BINARY, folder)

    def program_file_alone_with_a_manager(self):
        self.program_file_alone()
        self.saved = self.start_manager()

    def program_file_removed(self, program):
        # As an upgrade or a cleanup does while the program runs: the keeper is to come from the running
        # program, not from whatever the path names now.
        os.remove(self.binary)
        press(program, "Exit+Copy")

    def program_file_replaced(self, program):
        # Replaced as a package upgrade replaces it, a new file renamed over the old one; here one that is
        # no keeper at all.
        other = os.path.join(os.path.dirname(self.binary), "other")
        with open(other, "w") as file:
            file.write("#!/bin/sh\nexit 0\n")
        os.chmod(other, 0o755)
        os.rename(other, self.binary)
        press(program, "Exit+Copy")

    def kept_by_the_running_program(self, program, copied):
        self.assertHeldFor(copied)

    def kept_by_the_program_file(self, program, copied):
        self.assertHeldFor(copied)
        keeper = self.session.keeper_pids()[0]
        self.assertEqual(os.readlink(f"/proc/{keeper}/exe"), os.path.realpath(self.binary))

    CONDITIONS = [
        Condition("slow_x_link_for_the_keeper",
                  env={"LD_PRELOAD": SLOW_X_LINK, "SLOW_X_PROGRAM": KEEPER, "SLOW_X_DELAY_MS": "60"},
                  after=slow_link),
        Condition("newer_copy_while_the_keeper_starts", env={"SLOW_X_PROGRAM": KEEPER},
                  during=newer_copy_while_the_keeper_starts, after=newer_copy_stays, ends="any way"),
        # Held after its check that the stopwatch still owns the clipboard, at its claim (SetSelectionOwner).
        Condition("newer_copy_while_the_keeper_claims",
                  env={"SLOW_X_PROGRAM": KEEPER, "SLOW_X_GATE_OPCODE": "22"},
                  during=newer_copy_while_the_keeper_starts, after=newer_copy_stays, ends="any way"),
        # The gate, open while the program runs, is shut once the list has been copied. On its way out the
        # program asks for the clipboard's owner (GetSelectionOwner) twice: Qt, for what it offers, and the
        # program itself, before it starts a keeper; it is held at the second.
        Condition("newer_copy_that_the_program_has_not_heard_of_as_it_ends",
                  env={"SLOW_X_PROGRAM": "davlo-stopwatch", "SLOW_X_GATE_OPCODE": "23", "SLOW_X_GATE_NTH": "2"},
                  before=lambda test: test.open_gate(), leave=closed_as_another_program_copies,
                  after=left_to_the_other_program),
        Condition("program_killed_while_the_keeper_starts", env={"SLOW_X_PROGRAM": KEEPER},
                  during=killed_while_the_keeper_starts, after=slow_link, ends="killed"),
        Condition("slow_incr_reader_while_another_program_copies", paste=pasted_list(3_000_000),
                  after=slow_reader_while_another_program_copies),
        Condition("frozen_incr_reader_while_another_program_copies", paste=pasted_list(1_000_000),
                  after=frozen_reader_while_another_program_copies),
        Condition("two_incr_transfers_to_one_window", paste=pasted_list(1_000_000),
                  after=two_transfers_to_one_window),
        Condition("terminal_closed_after_the_end", own_group=True, after=terminal_closed_after_the_end),
        Condition("manager_confirms_without_fetching",
                  before=lambda test: setattr(test, "saved", test.start_manager("--confirm-without-fetching")),
                  after=manager_saves_nothing),
        Condition("manager_saves_and_takes_the_clipboard",
                  before=lambda test: setattr(test, "saved", test.start_manager()), after=manager_takes_it),
        Condition("program_file_alone_keeps_the_text", before=program_file_alone, after=kept_by_the_program_file),
        Condition("program_file_alone_a_manager_takes_it", before=program_file_alone_with_a_manager,
                  after=manager_takes_it),
        Condition("program_file_removed_while_it_runs", before=program_file_alone, leave=program_file_removed,
                  after=kept_by_the_running_program),
        Condition("program_file_replaced_while_it_runs", before=program_file_alone, leave=program_file_replaced,
                  after=kept_by_the_running_program),
    ]

    def setUp(self):
        super().setUp()
        self.binary = BINARY
        self.gate = os.path.join(self.session.runtime, "gate")

    def whole_list(self, pasted):
        """The list's text once the program has put it on the clipboard: the time above what was pasted."""
        succeeded, text = self.session.clipboard()
        return text if succeeded and re.fullmatch(TIME_LINE + re.escape(pasted), text) else None

    def check(self, condition):
        condition.before(self)
        env = dict(self.session.env, SLOW_X_GATE=self.gate, **condition.env)
        if "LD_PRELOAD" not in env and "SLOW_X_PROGRAM" in condition.env:
            env["LD_PRELOAD"] = SLOW_X_LINK
        if "SLOW_X_DELAY_MS" in condition.env:
            self.open_gate()
        program = self.session.start(env=env, binary=self.binary, own_group=condition.own_group)
        self.programs.append(program)
        program.find_window()

        expected = b""
        if condition.paste:
            # The paste comes from the primary selection, with the middle button, and its edit copies the list.
            self.session.set_clipboard(condition.paste, selection="primary")
            program.click(LIST, button=2)
            expected = condition.paste.replace(b"\n", b"\r\n")
            wait_for(lambda: self.session.clipboard()[1].endswith(expected), what="the pasted list copied")
        press(program, "Start")
        press(program, "Stop")
        press(program, "list")  # The list's focus event copies the list as Exit+Copy will.
        copied = wait_for(lambda: self.whole_list(expected), what="the whole list copied")
        condition.leave(self, program)
        condition.during(self, program)
        if condition.ends == "quietly":
            self.assertEndsQuietly(program)
        else:
            program.process.wait(BOUND)
            if condition.ends == "any way":
                self.assertEqual(program.process.returncode, 0)
        self.ended = time.monotonic()
        condition.after(self, program, copied)


def _row(condition):
    return lambda self: self.check(condition)


for _condition in AfterTheEnd.CONDITIONS:
    setattr(AfterTheEnd, "test_" + _condition.name, _row(_condition))


class WithAClipboardManager(SessionTest):
    def test_a_manager_that_never_answers_does_not_hold_the_program(self):
        self.start_manager("--never-answer")
        program = self.launch()
        press(program, "Start", "Stop", "Exit+Copy")
        # Qt's own hand-over would wait five seconds here; the program must end well before.
        self.assertEndsQuietly(program, bound=3)
        self.assertRegex(self.session.clipboard()[1], rb"\A" + TIME_LINE + rb"\Z")


if __name__ == "__main__":
    unittest.main()
