#include "platform/qt/QtScreenChangeWatch.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>

#include "platform/CentredPlacement.h"
#include "platform/qt/X11Placement.h"

namespace davlo {

QtScreenChangeWatch::QtScreenChangeWatch(QWidget& window) : QObject(&window), window_(&window) {
    for (QScreen* screen : QGuiApplication::screens()) Follow(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        Follow(screen);
        CheckSoon();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &QtScreenChangeWatch::CheckSoon);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &QtScreenChangeWatch::CheckSoon);
}

void QtScreenChangeWatch::Follow(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &QtScreenChangeWatch::CheckSoon);
}

void QtScreenChangeWatch::CheckSoon() {
    if (checkPending_) return;
    checkPending_ = true;
    QTimer::singleShot(0, this, [this] {
        checkPending_ = false;
        Check();
    });
}

void QtScreenChangeWatch::Check() {
    const QRect area = PrimaryArea();
    if (!window_ || !window_->isVisible() || area.isEmpty()) return;
    const QRect frame = window_->frameGeometry();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(frame)) return;
    }
    const QRect client = window_->geometry();
    const FrameExtents extents{client.left() - frame.left(), frame.right() - client.right(),
                               client.top() - frame.top(), frame.bottom() - client.bottom()};
    const Point corner =
        CentredClientCorner({area.width(), area.height()}, {client.width(), client.height()}, extents);
    // A shown window's frame is known to Qt, and move() places the frame's corner.
    window_->move(area.topLeft() + QPoint(corner.x - extents.left, corner.y - extents.top));
}

}  // namespace davlo
