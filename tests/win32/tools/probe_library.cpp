// A library that lies beside the binding's tests and nowhere in the system folder: what loads a library
// by name from the system folder only must not find it.

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
