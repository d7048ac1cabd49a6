#include "platform/qt/X11Connection.h"

#include <xcb/xcb.h>

#include <QGuiApplication>

namespace davlo {

xcb_connection_t* QtXcbConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void FlushWindowSystem() {
    if (xcb_connection_t* qt = QtXcbConnection()) xcb_flush(qt);
}

bool CanReachX11Display() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

}  // namespace davlo
