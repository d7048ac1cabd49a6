#pragma once

// How a process started from the stopwatch's program file knows that it is to be the clipboard keeper,
// and not a stopwatch. Nothing a user types chooses it: not an argument (the program takes none), and not
// an environment variable alone, but a variable that names the very pipe the process has inherited as its
// input, which only the stopwatch's own launch of the keeper can give it.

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
