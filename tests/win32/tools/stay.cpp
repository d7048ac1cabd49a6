// Keeps Wine serving the clipboard while a test reads it after the stopwatch has ended (on Windows itself
// the system keeps the text). Wine hands the clipboard to X11 from its desktop process, which ends soon
// after the last program on the desktop; a program joins the desktop with its first window, so this one
// owns a window, never shown, and answers its messages until it is ended. Given a file name, it creates
// that file once the window exists, so that the test can wait for it.

#include <windows.h>

int main(int argc, char** argv) {
    HWND window = CreateWindowExW(0, L"Static", L"DAVLO test stay", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return 1;
    if (argc > 1) {
        HANDLE ready =
            CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (ready == INVALID_HANDLE_VALUE) return 1;
        CloseHandle(ready);
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
