#include "platform/qt/QtHeldInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

namespace davlo {

QtHeldInput::QtHeldInput(std::function<bool()> holding) : holding_(std::move(holding)) {}

QtHeldInput::~QtHeldInput() { Watch(nullptr); }

void QtHeldInput::Watch(QWindow* window) {
    if (window_) window_->removeEventFilter(this);
    held_.clear();
    window_ = window;
    if (window_) window_->installEventFilter(this);
}

bool QtHeldInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || replaying_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            break;
        default:
            return false;
    }
    // Once anything is held, later input queues up behind it, so the order stays the user's.
    if (held_.empty() && !holding_()) return false;

    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        held_.push_back([this, type = key->type(), code = key->key(), modifiers = key->modifiers(),
                         scanCode = key->nativeScanCode(), virtualKey = key->nativeVirtualKey(),
                         nativeModifiers = key->nativeModifiers(), text = key->text(),
                         repeat = key->isAutoRepeat(), count = key->count(), device = key->device(),
                         timestamp = key->timestamp()] {
            QKeyEvent copy(type, code, modifiers, scanCode, virtualKey, nativeModifiers, text, repeat,
                           static_cast<quint16>(count), device);
            copy.setTimestamp(timestamp);
            if (window_) QCoreApplication::sendEvent(window_, &copy);
        });
    } else {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        held_.push_back([this, type = mouse->type(), local = mouse->position(),
                         scene = mouse->scenePosition(), global = mouse->globalPosition(),
                         button = mouse->button(), buttons = mouse->buttons(), modifiers = mouse->modifiers(),
                         device = mouse->pointingDevice(), timestamp = mouse->timestamp()] {
            QMouseEvent copy(type, local, scene, global, button, buttons, modifiers, device);
            copy.setTimestamp(timestamp);
            if (window_) QCoreApplication::sendEvent(window_, &copy);
        });
    }
    return true;
}

void QtHeldInput::ReplayOldest() {
    if (held_.empty()) return;
    std::function<void()> replay = std::move(held_.front());
    held_.pop_front();
    replaying_ = true;
    replay();
    replaying_ = false;
}

}  // namespace davlo
