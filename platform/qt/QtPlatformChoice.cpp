#include "platform/qt/QtPlatformChoice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/x11/X11Display.h"

namespace davlo {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The socket a Wayland client would connect to: WAYLAND_DISPLAY as a path, or relative to the runtime
// folder. Empty when neither is set.
std::string WaylandSocketPath() {
    const std::string display = Environment("WAYLAND_DISPLAY");
    if (display.empty()) return {};
    if (display.front() == '/') return display;
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) return {};
    return runtime + "/" + display;
}

bool CanReachWaylandCompositor() {
    const std::string path = WaylandSocketPath();
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool reached = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return reached;
}

bool HasWaylandPlugin() {
    QStringList folders =
        QString::fromLocal8Bit(qgetenv("QT_PLUGIN_PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    for (const QString& folder : folders) {
        const QDir platforms(folder + QStringLiteral("/platforms"));
        if (!platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty()) return true;
    }
    return false;
}

}  // namespace

const char* ChooseQtPlatform() {
    if (!Environment("DISPLAY").empty() && CanReachX11Display()) return "xcb";
    if (CanReachWaylandCompositor() && HasWaylandPlugin()) return "wayland";
    return nullptr;
}

}  // namespace davlo
