#pragma once

// Keeps the main window on the screen when the screens change under it, as when a laptop leaves its large
// monitor: a window that is no longer wholly visible (every pixel on some screen; a window across two
// monitors side by side still is) is centred again on the primary area (the primary RandR monitor, or the
// primary screen), by the same rule and in the same pixels as at the start; one that is still wholly
// visible stays where the user put it. Not every window manager moves such a window back itself. It does
// nothing while the screens stay as they are.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QScreen;

namespace davlo {

class QtScreenChangeWatch final : public QObject {
  public:
    // window: the shown top-level window, which owns the watch.
    explicit QtScreenChangeWatch(QWidget& window);

  private:
    void Follow(QScreen* screen);
    // Screens change in several steps (sizes, then places, then which is primary): the window is
    // judged once they are all done.
    void CheckSoon();
    void Check();

    QPointer<QWidget> window_;
    bool checkPending_ = false;
};

}  // namespace davlo
