#pragma once

// The signals that would end the process from outside: SIGTERM (a session's logout), SIGHUP (a closed
// terminal) and SIGINT (Ctrl+C in it), turned into bytes on a pipe, so that an event loop can take them
// in turn with every other event instead of being killed. It neither watches the pipe nor decides what a
// signal means.

namespace davlo {

// Catches the signals from now on and returns the pipe's end that becomes readable when one arrives
// (non-blocking, closed on exec); -1 where no pipe can be had, and the signals then keep their default.
// Once per process: the handler has one pipe.
int CatchTerminationSignals();

// Reads every byte waiting on readEnd, so that the next signal makes it readable anew.
void DrainTerminationSignals(int readEnd);

}  // namespace davlo
