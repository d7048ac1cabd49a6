#include <fcntl.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QtGlobal>
#include <cstdlib>
#include <vector>

#include "platform/Desktop.h"
#include "platform/posix/BootTimeClock.h"
#include "platform/posix/PosixThreads.h"
#include "platform/qt/QtPlatformChoice.h"
#include "platform/qt/QtToolkit.h"
#include "platform/x11/keeper/ClipboardKeeper.h"
#include "platform/x11/keeper/KeeperRole.h"

namespace davlo {
namespace {

// Nothing reaches the terminal. A fatal message would be followed by an abort: the program ends
// silently with status 0 instead.
void DiscardMessage(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type == QtFatalMsg) _exit(0);
}

// The descriptors that the window needs at most, with room to spare: Qt with its X connection and event
// wake-ups, fontconfig, and under GNOME the gtk3 theme with GLib and D-Bus, took eighteen at most. Where the
// limit leaves fewer, one of them would fail on the way, printing and some aborting, so the program ends
// at once, silently; it keeps the keeper's own descriptors from its start on.
constexpr int kWindowDescriptors = 40;

// Whether this process can open count more descriptors now.
bool CanOpenDescriptors(int count) {
    std::vector<int> opened;
    while (std::ssize(opened) < count) {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        opened.push_back(fd);
    }
    const bool room = std::ssize(opened) == count;
    for (int fd : opened) close(fd);
    return room;
}

// Qt ends the process with exit(1) when the X server goes away under it. The program's status is 0 in
// every case, and by the time main returns the toolkit is gone, so every exit ends as _exit(0).
void ForceStatusZero() { _exit(0); }

}  // namespace

std::optional<int> RunAsHelperIfStartedAsOne() {
    if (!StartedAsClipboardKeeper()) return std::nullopt;
    // Started from /proc/self/exe, the process would be listed as "exe".
    prctl(PR_SET_NAME, "davlo-clipboard", 0, 0, 0);
    return RunClipboardKeeper();
}

std::unique_ptr<Toolkit> OpenDesktopToolkit() {
    // Qt's debugging aids that turn its warnings into an abort after the handler has seen them as mere
    // warnings: the program prints nothing and ends with status 0 whatever Qt would say.
    for (const char* fatal : {"QT_FATAL_WARNINGS", "QT_FATAL_CRITICALS"}) qunsetenv(fatal);
    qInstallMessageHandler(DiscardMessage);
    std::atexit(ForceStatusZero);

    // The program's threads (Qt's X reader, the display's worker) allocate a few small blocks each; an
    // arena of their own each would keep some 100 KB resident apiece for them.
    mallopt(M_ARENA_MAX, 1);
    if (!CanOpenDescriptors(kWindowDescriptors)) return nullptr;
    const char* platform = ChooseQtPlatform();
    if (!platform) return nullptr;
    qputenv("QT_QPA_PLATFORM", platform);
    auto toolkit = std::make_unique<QtToolkit>();
    toolkit->TakeTerminationSignals();
    return toolkit;
}

std::unique_ptr<Clock> OpenDesktopClock() { return std::make_unique<BootTimeClock>(); }

std::unique_ptr<Threads> OpenDesktopThreads() { return std::make_unique<PosixThreads>(); }

}  // namespace davlo
