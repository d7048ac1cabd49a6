#include "platform/qt/QtSelectionGuard.h"

#include <xcb/xcb.h>

#include <QCoreApplication>

#include "platform/qt/QtXcbConnection.h"
#include "platform/x11/XcbUtil.h"

namespace davlo {
namespace {

xcb_window_t RootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Tells the requestor that its request is refused, as an owner does for a target it does not offer.
void Refuse(xcb_connection_t* connection, const xcb_selection_request_event_t& request) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = XCB_ATOM_NONE;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
}

}  // namespace

QtSelectionGuard::QtSelectionGuard() {
    if (xcb_connection_t* connection = QtXcbConnection()) multiple_ = xcb::InternAtom(connection, "MULTIPLE");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

QtSelectionGuard::~QtSelectionGuard() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool QtSelectionGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = xcb::EventType(*event);
    if (type != XCB_SELECTION_REQUEST && type != XCB_SELECTION_CLEAR) return false;
    // Only the server tells an owner that it lost a selection or that a client asks for it.
    if (xcb::SentByAClient(*event)) return true;
    if (type == XCB_SELECTION_CLEAR) return false;

    xcb_connection_t* connection = QtXcbConnection();
    if (!connection) return false;
    const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
    // A requestor names its own window; the root window is nobody's, and writing its properties would
    // change the desktop's settings (RESOURCE_MANAGER, say). MULTIPLE never reaches Qt: Qt reads the
    // request's list of atom pairs from the requestor's property with requests of its own, and overruns its
    // copy when the list has an odd length. A check here could not help, as the requestor can rewrite the
    // property between the check's read and Qt's. The text itself comes by one request per target.
    const bool refused = request.requestor == RootWindow(connection) || request.target == multiple_;
    if (refused) Refuse(connection, request);
    return refused;
}

}  // namespace davlo
