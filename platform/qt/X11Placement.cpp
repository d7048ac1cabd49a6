#include "platform/qt/X11Placement.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/CentredPlacement.h"
#include "platform/qt/QtXcbConnection.h"
#include "platform/x11/RandrPrimaryMonitor.h"
#include "platform/x11/WindowManagerFrames.h"
#include "platform/x11/XcbUtil.h"

namespace davlo {
namespace {

// Once the window is mapped and placed, the watch ends when the frame has not changed for this long
// (some managers finish decorating a moment after the map).
constexpr int kQuietMs = 2000;
// The watch ends after this long in any case.
constexpr int kWatchMs = 60000;

using xcb::Reply;

// Qt keeps a screen's origin in device pixels and scales the distances from it.
struct Scale {
    QPoint origin;
    double ratio;

    int Device(int qtPixels) const { return static_cast<int>(std::lround(qtPixels * ratio)); }
    QPoint ToQt(Point device) const {
        return origin + QPoint(static_cast<int>(std::lround((device.x - origin.x()) / ratio)),
                               static_cast<int>(std::lround((device.y - origin.y()) / ratio)));
    }
};

// Follows the shown window on a connection of its own until it is placed. It wakes only when the X
// server has something for it, and ends (deleting itself) when the window is placed and its frame has
// been quiet for a while, when the user has moved the window, or after a bound.
class FrameWatch final : public QObject {
  public:
    FrameWatch(QWidget& window, xcb_connection_t* connection, xcb_window_t client, xcb_window_t root,
               const FrameAtoms& atoms, const CentredPlacement& placement, Point screenOrigin,
               std::optional<FrameExtents> reported, bool reportsFrames)
        : QObject(&window),
          connection_(connection),
          client_(client),
          root_(root),
          atoms_(atoms),
          placement_(placement),
          screenOrigin_(screenOrigin),
          reported_(reported),
          reportsFrames_(reportsFrames),
          notifier_(xcb_get_file_descriptor(connection), QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, &FrameWatch::TakeEvents);
        quiet_.setSingleShot(true);
        connect(&quiet_, &QTimer::timeout, this, &FrameWatch::Finish);
        QTimer::singleShot(kWatchMs, this, &FrameWatch::Finish);
        // Events read along with earlier replies wait in the connection's queue, unseen by the notifier.
        QMetaObject::invokeMethod(this, &FrameWatch::TakeEvents, Qt::QueuedConnection);
    }

    ~FrameWatch() override { xcb_disconnect(connection_); }

  private:
    void TakeEvents() {
        while (!finished_) {
            Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)};
            if (!event) break;
            Take(*event);
        }
        if (xcb_connection_has_error(connection_)) Finish();
    }

    void Take(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                if (changed.window != client_ || changed.atom != atoms_.frameExtents) return;
                reported_ = ReadExtents(connection_, client_, atoms_);
                break;
            }
            case XCB_REPARENT_NOTIFY:
                if (reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window != client_) return;
                FollowFrameWindow();
                break;
            case XCB_CONFIGURE_NOTIFY: {
                const xcb_window_t window =
                    reinterpret_cast<const xcb_configure_notify_event_t&>(event).window;
                if (window != client_ && window != frame_) return;
                break;
            }
            case XCB_MAP_NOTIFY:
                if (reinterpret_cast<const xcb_map_notify_event_t&>(event).window != client_) return;
                mapped_ = true;
                break;
            default:
                return;
        }
        Judge();
    }

    // The manager's frame window: the top-level ancestor of the window once it has been reparented.
    void FollowFrameWindow() {
        xcb_window_t window = client_;
        for (;;) {
            Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
            if (!tree || tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) break;
            window = tree->parent;
        }
        const xcb_window_t frame = window == client_ ? xcb_window_t{XCB_WINDOW_NONE} : window;
        if (frame != frame_ && frame != XCB_WINDOW_NONE) {
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection_, frame, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(connection_);
        }
        frame_ = frame;
    }

    std::optional<Point> ClientCorner() {
        Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, client_, root_, 0, 0), nullptr));
        if (!reply) return {};
        return Point{reply->dst_x, reply->dst_y};
    }

    // The frame as the frame window's geometry shows it, for a manager that does not report it.
    std::optional<FrameExtents> FrameFromGeometry(Point corner) {
        const auto frameCookie = xcb_get_geometry(connection_, frame_);
        const auto clientCookie = xcb_get_geometry(connection_, client_);
        Reply<xcb_get_geometry_reply_t> frame(xcb_get_geometry_reply(connection_, frameCookie, nullptr));
        Reply<xcb_get_geometry_reply_t> client(xcb_get_geometry_reply(connection_, clientCookie, nullptr));
        if (!frame || !client) return {};
        const int outerRight = frame->x + frame->width + 2 * frame->border_width;
        const int outerBottom = frame->y + frame->height + 2 * frame->border_width;
        const FrameExtents extents{corner.x - frame->x, outerRight - (corner.x + client->width),
                                   corner.y - frame->y, outerBottom - (corner.y + client->height)};
        // A frame window that does not enclose the window yet is still being arranged.
        if (extents.left < 0 || extents.right < 0 || extents.top < 0 || extents.bottom < 0) return {};
        return extents;
    }

    void Judge() {
        std::optional<FrameExtents> frame = reported_;
        std::optional<Point> corner;
        if (mapped_) {
            corner = ClientCorner();
            if (!corner) return;
            // A manager that reports no frame at all: the frame window shows it once the window is in it.
            if (!frame && !reportsFrames_) {
                frame = frame_ == XCB_WINDOW_NONE ? FrameExtents{} : FrameFromGeometry(*corner);
            }
        }
        if (!frame) return;
        std::optional<Point> onScreen;
        if (corner) onScreen = Point{corner->x - screenOrigin_.x, corner->y - screenOrigin_.y};
        const CentredPlacement::Decision decision = placement_.OnFrame(*frame, onScreen);
        if (decision.step == CentredPlacement::Step::Leave) {
            Finish();
            return;
        }
        const Point to{decision.to.x + screenOrigin_.x, decision.to.y + screenOrigin_.y};
        if (decision.step == CentredPlacement::Step::Move && to != sent_) {
            // In device pixels, straight to the server: the manager takes it like Qt's own moves.
            const uint32_t values[] = {static_cast<uint32_t>(to.x), static_cast<uint32_t>(to.y)};
            xcb_configure_window(connection_, client_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
            xcb_flush(connection_);
            sent_ = to;
        }
        if (mapped_) quiet_.start(kQuietMs);
    }

    void Finish() {
        if (finished_) return;
        finished_ = true;
        notifier_.setEnabled(false);
        quiet_.stop();
        deleteLater();
    }

    xcb_connection_t* connection_;
    xcb_window_t client_;
    xcb_window_t root_;
    xcb_window_t frame_ = XCB_WINDOW_NONE;
    FrameAtoms atoms_;
    CentredPlacement placement_;
    Point screenOrigin_;
    std::optional<Point> sent_;  // The last move this watch sent; the first place went through Qt.
    std::optional<FrameExtents> reported_;
    bool reportsFrames_;  // The manager lists _NET_FRAME_EXTENTS: its frame is the one it reports.
    bool mapped_ = false;
    bool finished_ = false;
    QSocketNotifier notifier_;
    QTimer quiet_;
};

// The primary screen's whole area in device pixels.
Area ScreenArea(const QScreen& screen, const Scale& scale) {
    return {{scale.origin.x(), scale.origin.y()},
            {scale.Device(screen.geometry().width()), scale.Device(screen.geometry().height())}};
}

}  // namespace

void PlaceCentredWithFrame(QWidget& window, QSize clientSize) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // The arithmetic is in device pixels, the window manager's own, and ends in Qt's logical pixels.
    const Scale scale{screen->geometry().topLeft(), window.devicePixelRatioF()};
    Area area = ScreenArea(*screen, scale);
    const Size client{scale.Device(clientSize.width()), scale.Device(clientSize.height())};
    auto onArea = [&](Point offset) { return Point{area.origin.x + offset.x, area.origin.y + offset.y}; };
    auto placeOn = [&](const CentredPlacement& placement) {
        // Once the native window exists, move() places the client area, not the frame's corner.
        window.move(scale.ToQt(onArea(placement.First())));
    };

    xcb_connection_t* qt = QtXcbConnection();
    if (!qt) {
        placeOn(CentredPlacement(area.size, client, FrameExtents{}));
        return;
    }
    const auto clientWindow = static_cast<xcb_window_t>(window.winId());
    // Make sure the server knows the window (and its hints) before another connection names it.
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));

    // A connection of the program's own: the answer can be waited for here, and watched for later,
    // while Qt's reader thread keeps Qt's.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        placeOn(CentredPlacement(area.size, client, FrameExtents{}));
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (const std::optional<Area> primary = PrimaryMonitor(connection, root)) area = *primary;
    const FrameAtoms atoms = InternFrameAtoms(connection);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, clientWindow, XCB_CW_EVENT_MASK, &mask);

    const std::vector<xcb_atom_t> supported = SupportedAtoms(connection, root, atoms);
    auto supports = [&](xcb_atom_t atom) {
        return std::find(supported.begin(), supported.end(), atom) != supported.end();
    };
    const FrameExtents activeFrame = ActiveWindowFrame(connection, root, atoms).value_or(FrameExtents{});
    std::optional<FrameExtents> reported = ReadExtents(connection, clientWindow, atoms);
    if (!reported && supports(atoms.requestFrameExtents)) {
        const Point probe = onArea(CentredPlacement(area.size, client, activeFrame).First());
        reported = AskForFrame(connection, root, clientWindow, atoms, probe);
    }
    const FrameExtents guess = reported.value_or(activeFrame);
    const CentredPlacement placement(area.size, client, guess);
    placeOn(placement);
    new FrameWatch(window, connection, clientWindow, root, atoms, placement, area.origin, reported,
                   supports(atoms.frameExtents));
}

Point ShownPlace::Centred(Size clientSize) const {
    const Point onArea = CentredClientCorner(areaSize, clientSize, frame);
    return {areaOrigin.x + onArea.x, areaOrigin.y + onArea.y};
}

namespace {

// The frame as Qt knows it, in device pixels: the manager's frame divided and rounded by Qt, so good
// only where the manager reports none.
FrameExtents QtFrame(const QWidget& window, const Scale& scale) {
    const QRect client = window.geometry();
    const QRect frame = window.frameGeometry();
    return {scale.Device(client.left() - frame.left()), scale.Device(frame.right() - client.right()),
            scale.Device(client.top() - frame.top()), scale.Device(frame.bottom() - client.bottom())};
}

}  // namespace

std::optional<ShownPlace> ShownWindowPlace(QWidget& window) {
    QScreen* screen = QGuiApplication::primaryScreen();
    xcb_connection_t* qt = QtXcbConnection();
    if (!screen || !qt) return {};
    const Scale scale{screen->geometry().topLeft(), screen->devicePixelRatio()};
    Area area = ScreenArea(*screen, scale);
    const auto clientWindow = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(qt)).data->root;
    const auto geometryCookie = xcb_get_geometry(qt, clientWindow);
    const auto cornerCookie = xcb_translate_coordinates(qt, clientWindow, root, 0, 0);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(qt, geometryCookie, nullptr));
    Reply<xcb_translate_coordinates_reply_t> corner(
        xcb_translate_coordinates_reply(qt, cornerCookie, nullptr));
    if (!geometry || !corner) return {};
    if (const std::optional<Area> primary = PrimaryMonitor(qt, root)) area = *primary;
    // The manager's own report where there is one, so that the place comes out as at the start to the
    // pixel.
    const FrameExtents frame =
        ReadExtents(qt, clientWindow, InternFrameAtoms(qt)).value_or(QtFrame(window, scale));
    return ShownPlace{
        {corner->dst_x, corner->dst_y}, {geometry->width, geometry->height}, area.origin, area.size, frame};
}

void MoveShownWindow(QWidget& window, Point corner) {
    xcb_connection_t* qt = QtXcbConnection();
    if (!qt) return;
    // In device pixels, straight to the server, as the start's watch moves the window.
    const uint32_t values[] = {static_cast<uint32_t>(corner.x), static_cast<uint32_t>(corner.y)};
    xcb_configure_window(qt, static_cast<xcb_window_t>(window.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(qt);
}

void CentreShownWindowAgain(QWidget& window) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const Scale scale{screen->geometry().topLeft(), window.devicePixelRatioF()};
    const Size client{scale.Device(window.width()), scale.Device(window.height())};
    if (const std::optional<ShownPlace> place = ShownWindowPlace(window)) {
        MoveShownWindow(window, place->Centred(client));
        return;
    }
    // Without X11: with the frame Qt knows, through Qt, which places the frame's corner.
    const Area area = ScreenArea(*screen, scale);
    const FrameExtents frame = QtFrame(window, scale);
    const Point corner = CentredClientCorner(area.size, client, frame);
    window.move(scale.ToQt({area.origin.x + corner.x - frame.left, area.origin.y + corner.y - frame.top}));
}

QRect PrimaryArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    xcb_connection_t* qt = QtXcbConnection();
    if (!qt) return screen->geometry();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(qt)).data->root;
    const std::optional<Area> monitor = PrimaryMonitor(qt, root);
    if (!monitor) return screen->geometry();
    const Scale scale{screen->geometry().topLeft(), screen->devicePixelRatio()};
    return QRect(scale.ToQt(monitor->origin),
                 QSize(static_cast<int>(std::lround(monitor->size.width / scale.ratio)),
                       static_cast<int>(std::lround(monitor->size.height / scale.ratio))));
}

}  // namespace davlo
