#pragma once

// Lets a test tool act on windows of a named Wine desktop (`wine explorer /desktop=NAME,WxH`): each
// desktop has windows of its own, and a program finds only those of the desktop its thread is on.

#include <windows.h>

// Moves the calling thread to the desktop of that name; false when there is none or the thread already
// owns a window. Call it before the thread creates or looks for any window.
inline bool JoinDesktop(const char* name) {
    HDESK desktop = OpenDesktopA(name, 0, FALSE, GENERIC_ALL);
    return desktop && SetThreadDesktop(desktop);
}
