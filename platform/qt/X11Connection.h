#pragma once

// What the binding needs of X11 itself, beyond what Qt offers: Qt's own connection, pushing out requests
// that Qt has only buffered, and whether the display can be reached at all. On other Qt platforms there
// is no connection and the rest does nothing.

struct xcb_connection_t;

namespace davlo {

// Qt's connection to the X server; null on other Qt platforms.
xcb_connection_t* QtXcbConnection();

// Sends the requests Qt has buffered, so that a destroyed window disappears at once.
void FlushWindowSystem();

// Whether the X server that DISPLAY names accepts a connection. Checked before Qt starts, because Qt
// prints and aborts when it cannot connect.
bool CanReachX11Display();

}  // namespace davlo
