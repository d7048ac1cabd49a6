#pragma once

// How a process started from the stopwatch's program file knows that it is to be the clipboard keeper,
// and not a stopwatch. No argument chooses it (the program takes none), nor an environment variable
// alone: the variable must name the very pipe the process has inherited as its input, so that a stray or
// inherited variable starts a stopwatch as usual. A caller who sets the variable and gives a matching
// pipe on purpose gets a keeper that puts the pipe's text on the clipboard: no more than `xclip -i` gives
// anyone on the display.

#include <string>

namespace davlo {

inline constexpr const char* kKeeperRoleVariable = "DAVLO_CLIPBOARD_KEEPER_INPUT";

// The variable's value for a keeper whose input is the pipe fd: the pipe's device and inode. Empty when
// fd is not a pipe.
std::string KeeperRoleValue(int fd);

// Whether this process was started as the keeper. When it was, the variable is taken out of the
// environment, so that nothing the keeper might start inherits it.
bool StartedAsClipboardKeeper();

}  // namespace davlo
