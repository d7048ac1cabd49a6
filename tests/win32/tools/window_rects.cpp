// Reads where the stopwatch's window is and how large it is, as the program itself sees it: on a Wine
// desktop of its own (`wine explorer /desktop=...`) the window is no X window that an X11 tool could
// measure. Given a desktop name and a file name, it writes "left top width height clientWidth
// clientHeight screenWidth screenHeight" to the file once the window is shown (the screen as a program
// on that desktop sees it), and ends with 0; 1 when there is no such desktop, 2 when the window is not
// shown there (yet, or any more), 3 when the file cannot be written.

#include <windows.h>

#include <cstdio>

#include "tests/win32/tools/WineDesktop.h"

int main(int argc, char** argv) {
    if (argc != 3 || !JoinDesktop(argv[1])) return 1;
    // Visible only once it has been moved into place and sized: the size it was created with is not the
    // one the program gives it.
    HWND window = FindWindowW(L"DavloStopWatchWindow", L"DAVLO StopWatch");
    if (!window || !IsWindowVisible(window)) return 2;
    RECT outer{};
    RECT client{};
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return 2;
    FILE* file = std::fopen(argv[2], "w");
    if (!file) return 3;
    std::fprintf(file, "%ld %ld %ld %ld %ld %ld %d %d\n", outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, client.right, client.bottom, GetSystemMetrics(SM_CXSCREEN),
                 GetSystemMetrics(SM_CYSCREEN));
    return std::fclose(file) == 0 ? 0 : 3;
}
