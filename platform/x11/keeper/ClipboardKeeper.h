#pragma once

// The clipboard keeper: goes on offering the stopwatch's clipboard text after the stopwatch has ended, on
// X11, where a selection vanishes with its owner. It runs in a process of its own, which the stopwatch
// starts from its own program file on its way out; it uses no Qt and shows nothing.

namespace davlo {

// The keeper's whole run. Its input is one line with the stopwatch's selection window and the length of
// the text, both decimal, then the text (UTF-8). It takes the CLIPBOARD selection only while the
// stopwatch still holds it (a copy another program made meanwhile is newer and wins), confirms with "1"
// on its output, offers the text to a clipboard manager if one runs, and then serves the text until
// another program takes the selection, or the X server goes away. Pastes that have begun are finished
// before it ends. Returns the process's status, 0 in every case.
int RunClipboardKeeper();

}  // namespace davlo
