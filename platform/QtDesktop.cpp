#include <unistd.h>

#include <QtGlobal>
#include <cstdlib>

#include "platform/Desktop.h"
#include "platform/PosixThreads.h"
#include "platform/QtToolkit.h"
#include "platform/SteadyClock.h"
#include "platform/X11Window.h"

namespace davlo {
namespace {

void DiscardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// Qt ends the process with exit(1) when the X server goes away under it. The program's status is 0 in
// every case, and by the time main returns the toolkit is gone, so every exit ends as _exit(0).
void ForceStatusZero() { _exit(0); }

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

std::unique_ptr<Toolkit> OpenDesktopToolkit() {
    qInstallMessageHandler(DiscardMessage);
    std::atexit(ForceStatusZero);

    if (!IsSet("QT_QPA_PLATFORM")) {
        // With an X display at hand, XWayland included, run there: on Wayland itself no window can keep
        // itself on top or place itself.
        if (IsSet("DISPLAY")) {
            qputenv("QT_QPA_PLATFORM", "xcb");
        } else if (!IsSet("WAYLAND_DISPLAY")) {
            return nullptr;
        }
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("xcb") && !CanReachX11Display()) return nullptr;
    auto toolkit = std::make_unique<QtToolkit>();
    toolkit->TakeTerminationSignals();
    return toolkit;
}

std::unique_ptr<Clock> OpenDesktopClock() { return std::make_unique<SteadyClock>(); }

std::unique_ptr<Threads> OpenDesktopThreads() { return std::make_unique<PosixThreads>(); }

}  // namespace davlo
