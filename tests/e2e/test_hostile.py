"""What a hostile X client can do to the clipboard's owner: the running program while it owns CLIPBOARD, and
the clipboard keeper after Exit+Copy. Any client on the display may ask the owner for anything and send it
any event, so neither a malformed request nor an event that only the X server should send may end the
owner, take the list off the clipboard or make the owner write to the root window.

Each row of the table is one hostile request, made by the tests' hostile requestor, against each owner.
The requestor ends with an ordinary request of the same owner; the owner handles its events in order, so
once that is answered, the hostile one has been handled.
"""

import os
import re
import subprocess
import unittest

from vocabulary import TIME_LINE, press
from x11session import BOUND, SessionTest, wait_for

HOSTILE_REQUESTOR = os.environ.get("DAVLO_HOSTILE_REQUESTOR", "hostile_requestor")
# The root properties that the requests could have written to: the one named by default, and the X
# resource database, which every program started later reads its settings from.
ROOT_PROPERTIES = ("_DAVLO_HOSTILE_ROOT", "RESOURCE_MANAGER")


def excerpt(err):
    """The start of a program's error output, where the first report of a memory checker or of the C library
    is, and its end, where the last word before the end is."""
    text = err.decode(errors="replace").strip()
    return text if len(text) <= 1600 else f"{text[:1200]} [...] {text[-400:]}"


class Request:
    """One row: the hostile requestor's arguments, and a check of its own on what the owner answered."""

    def __init__(self, name, *arguments, check=None):
        self.name, self.arguments = name, arguments
        self.check = check or (lambda test, outcome, details, copied: None)


def refused(test, outcome, details, copied):
    """Neither owner converts MULTIPLE, however well formed: the keeper offers no MULTIPLE, and the running
    program's toolkit reads the list once more after any check of it, so that what it reads is whatever
    the requestor has made of it by then."""
    test.assertEqual(outcome["answered"], "0", f"a MULTIPLE was converted: {details}")


REQUESTS = [
    # A list of odd length leaves its last target without a property. An owner that counts the pairs but
    # copies the whole list overruns its copy by that one atom: with one or three atoms, into the slack
    # of a small heap block, which only a memory checker sees.
    Request("odd_multiple_of_one_atom", "multiple-odd", "1"),
    Request("odd_multiple_of_three_atoms", "multiple-odd", "3"),
    # With seven, the overrun lands on the allocator's own record of the next block: repeated, that comes
    # to light in the plain build too, when the program frees its blocks at the latest.
    Request("odd_multiple_of_seven_atoms_repeated", "multiple-odd", "7", "--repeat", "20"),
    Request("multiple_without_a_property", "multiple-none-property"),
    Request("multiple_of_100000_atoms", "multiple-huge"),
    Request("multiple_of_atoms_the_server_never_made", "multiple-unknown-atoms"),
    Request("well_formed_multiple", "multiple-well-formed", check=refused),
    # A list that another connection rewrites while the owner handles the requests: an owner that checks
    # the list and then reads it once more may read one of odd length after all.
    Request("multiple_rewritten_while_it_is_read", "multiple-rewritten", "--repeat", "400", check=refused),
    Request("forged_selection_clear", "forged-clear"),
    Request("forged_request_into_a_root_property", "forged-request-root"),
    Request("forged_request_into_the_resource_database", "forged-request-root", "RESOURCE_MANAGER"),
    Request("conversion_into_a_root_property", "convert-to-root"),
]


class HostileClient(SessionTest):
    def start_timed(self):
        """The program, started in a folder of the session's, after a timing, holding the list on the
        clipboard as its list's focus event puts it there; returns the program and the list copied."""
        self.folder = os.path.join(self.session.runtime, "started-here")
        os.makedirs(self.folder, exist_ok=True)
        program = self.launch(cwd=self.folder)
        press(program, "Start")
        press(program, "Stop")
        press(program, "list")
        def copied():
            succeeded, text = self.session.clipboard()
            return text if succeeded and re.fullmatch(rb"(" + TIME_LINE + rb")+", text) else None
        return program, wait_for(copied, what="the list on the clipboard")

    def exit_and_copy(self, program, copied):
        """Exit+Copy: the program ends well and its keeper offers the list."""
        press(program, "Exit+Copy")
        status, _, err = program.wait_exit()
        self.assertEqual(status, 0, f"Exit+Copy ended the program with status {status}: {excerpt(err)}")
        keeper = wait_for(self.session.keeper_pids, what="the keeper")
        wait_for(lambda: self.session.clipboard() == (True, copied), what="the keeper to offer the list")
        return keeper[0]

    def root_properties(self):
        # A name that no client has made an atom of yet is missing as surely as a property never set.
        shown = self.session.run("xprop", "-root", *ROOT_PROPERTIES)
        return shown.replace("no such atom on any window", "not found")

    def hostile(self, request):
        """Runs the hostile requestor; returns its outcome's fields, the lines before it and the whole
        outcome line."""
        result = subprocess.run([HOSTILE_REQUESTOR, *request.arguments, "--bound", str(max(1, round(BOUND)))],
                                env=self.session.env, capture_output=True, timeout=3 * BOUND)
        lines = result.stdout.decode(errors="replace").splitlines()
        self.assertEqual(result.returncode, 0, f"the requestor could not run: {lines} "
                                               f"{result.stderr.decode(errors='replace')}")
        outcome = dict(field.split("=", 1) for field in lines[-1].split(": ", 1)[1].split())
        return outcome, lines[:-1], lines[-1]

    def fate(self, program):
        """What became of a program that has ended, for the failure messages."""
        if program.process.poll() is None:
            return "still running"
        _, err = program.process.communicate()
        return f"ended with status {program.process.returncode}: {excerpt(err)}"

    def check(self, request, target):
        program, copied = self.start_timed()
        keeper = self.exit_and_copy(program, copied) if target == "keeper" else None
        root_before = self.root_properties()

        outcome, details, line = self.hostile(request)

        if keeper:
            self.assertIn(keeper, self.session.keeper_pids(), f"the keeper has ended after {line!r}")
        else:
            self.assertIsNone(program.process.poll(), f"after {line!r} the program {self.fate(program)}")
            self.assertIn("IsViewable", self.session.run("xwininfo", "-id", program.window),
                          f"the window is gone after {line!r}")
        self.assertEqual(outcome["afterwards"], "answers", f"the owner stopped serving: {line!r}")
        self.assertEqual(outcome.get("unanswered", "0"), "0", f"requests left without an answer: {line!r}")
        self.assertEqual(self.session.clipboard(), (True, copied),
                         f"the list is off the clipboard after {line!r}: {self.session.last_read_error!r}")
        self.assertEqual(outcome["root"], "unchanged", f"written to the root window: {line!r}")
        self.assertEqual(self.root_properties(), root_before, f"written to the root window: {line!r}")
        request.check(self, outcome, details, copied)
        if not keeper:
            self.exit_and_copy(program, copied)

    def test_the_keeper_leaves_the_folder_the_program_was_started_in(self):
        # A keeper that stayed in that folder would keep it busy: a removable disk could not be unmounted.
        program, copied = self.start_timed()
        self.assertEqual(os.readlink(f"/proc/{program.process.pid}/cwd"), self.folder)
        keeper = self.exit_and_copy(program, copied)
        self.assertEqual(os.readlink(f"/proc/{keeper}/cwd"), "/")


def _row(request, target):
    return lambda self: self.check(request, target)


for _request in REQUESTS:
    for _target in ("program", "keeper"):
        setattr(HostileClient, f"test_{_target}_{_request.name}", _row(_request, _target))


if __name__ == "__main__":
    unittest.main()
