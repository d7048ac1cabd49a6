// Stays alive doing nothing, so that Wine keeps serving the clipboard while a test reads it after the
// stopwatch has ended (on Windows itself the system keeps the text).

#include <windows.h>

int main() {
    Sleep(INFINITE);
    return 0;
}
