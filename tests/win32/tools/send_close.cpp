// Asks the stopwatch's window to close the way another program does: with a sent WM_CLOSE, which the
// window handles inside whatever wait it is in, not a posted one. Given a desktop name, it looks for the
// window on that Wine desktop. Ends with 0 once the window has handled it, 1 when there is no such window,
// 2 when it did not answer.

#include <windows.h>

#include "tests/win32/tools/WineDesktop.h"

int main(int argc, char** argv) {
    if (argc > 1 && !JoinDesktop(argv[1])) return 1;
    HWND window = FindWindowW(L"DavloStopWatchWindow", L"DAVLO StopWatch");
    if (!window) return 1;
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 30000, &result) ? 0 : 2;
}
