#pragma once

// What the binding needs of Qt's own X connection beyond what Qt offers: the connection itself, and
// pushing out requests that Qt has only buffered. On other Qt platforms there is no connection and the
// rest does nothing.

struct xcb_connection_t;

namespace davlo {

// Qt's connection to the X server; null on other Qt platforms.
xcb_connection_t* QtXcbConnection();

// Sends the requests Qt has buffered, so that a destroyed window disappears at once.
void FlushWindowSystem();

}  // namespace davlo
