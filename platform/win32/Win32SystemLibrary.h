#pragma once

// A library that Windows ships, loaded by its name from the system folder only: a file of that name beside
// the program, in the current folder or on the search path is never loaded in its place.

#include <windows.h>

namespace davlo {

// The library, loaded (and kept loaded), or null where the system folder has none of that name.
HMODULE LoadSystemLibrary(const wchar_t* name);

}  // namespace davlo
