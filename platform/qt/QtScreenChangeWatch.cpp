#include "platform/qt/QtScreenChangeWatch.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <vector>

#include "platform/ScreenCover.h"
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
    if (!window_ || !window_->isVisible() || PrimaryArea().isEmpty()) return;
    const QRect frame = window_->frameGeometry();
    std::vector<Rect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        screens.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    if (WhollyOnScreens({frame.x(), frame.y(), frame.width(), frame.height()}, screens)) return;
    CentreShownWindowAgain(*window_);
}

}  // namespace davlo
