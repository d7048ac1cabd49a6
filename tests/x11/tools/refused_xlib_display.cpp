// A shim that the end-to-end tests preload into the program to have Qt's platform fail to start on a
// display that answers: XOpenDisplay, through which Qt's X11 plugin opens its display, fails as against a
// server that has reached its limit of clients, while the program's own look at the display before Qt
// starts, with xcb alone, goes through. Qt then ends the process with a fatal message.

// Xlib's Display is opaque here: the shim returns no display at all.
extern "C" void* XOpenDisplay(const char*) { return nullptr; }
