#include "platform/qt/QtXcbConnection.h"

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

}  // namespace davlo
