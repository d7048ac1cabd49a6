#pragma once

// What the binding needs of X11 itself, beyond what Qt offers: the frame a window manager will put
// around a window before it is mapped, and pushing out requests that Qt has only buffered. On other Qt
// platforms both do nothing.

#include <QWidget>

namespace davlo {

struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Asks an EWMH window manager for the frame extents of the (not yet mapped) native window of window, in
// device pixels. All zero without a window manager that supports the request, or when it does not answer
// within a second.
FrameExtents QueryFrameExtents(QWidget& window);

// Sends the requests Qt has buffered, so that a destroyed window disappears at once.
void FlushWindowSystem();

// Whether the X server that DISPLAY names accepts a connection. Checked before Qt starts, because Qt
// prints and aborts when it cannot connect.
bool CanReachX11Display();

}  // namespace davlo
