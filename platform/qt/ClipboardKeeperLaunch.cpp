#include "platform/qt/ClipboardKeeperLaunch.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtXcbConnection.h"
#include "platform/x11/XcbUtil.h"
#include "platform/x11/keeper/KeeperRole.h"

extern char** environ;

namespace davlo {
namespace {

// A keeper starts in a fraction of a second locally and within a few over a slow link; this bound is only
// for one that hangs.
constexpr int kKeeperStartMs = 10000;

// The keeper is this program's own file, in its keeper role: the file that runs now, even where it has
// been replaced or removed since it started (an upgrade, say).
constexpr const char* kOwnProgramFile = "/proc/self/exe";

// This process's environment with the keeper's role variable added for the pipe given.
std::vector<std::string> KeeperEnvironment(const std::string& role) {
    std::vector<std::string> variables;
    const std::string prefix = std::string(kKeeperRoleVariable) + "=";
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, prefix.c_str(), prefix.size()) != 0) variables.emplace_back(*variable);
    }
    variables.push_back(prefix + role);
    return variables;
}

// The window through which this program owns CLIPBOARD, as the X server sees it; none when another client
// owns it already (Qt may not have heard of that yet) or when this is not X11.
xcb_window_t OwnClipboardWindow() {
    xcb_connection_t* connection = QtXcbConnection();
    if (!connection) return XCB_WINDOW_NONE;
    const xcb::Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, xcb::InternAtom(connection, "CLIPBOARD")), nullptr));
    // Every id a client creates carries its connection's base.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!owner || (owner->owner & ~setup->resource_id_mask) != setup->resource_id_base)
        return XCB_WINDOW_NONE;
    return owner->owner;
}

}  // namespace

ClipboardKeeperLaunch::ClipboardKeeperLaunch() {
    int text[2];
    int confirm[2];
    if (pipe2(text, O_CLOEXEC) != 0) return;
    textRead_ = text[0];
    textWrite_ = text[1];
    if (pipe2(confirm, O_CLOEXEC) != 0) {
        CloseAll();
        return;
    }
    confirmRead_ = confirm[0];
    confirmWrite_ = confirm[1];
    nowhere_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere_ < 0) {
        CloseAll();
        return;
    }
    fcntl(textWrite_, F_SETFL, O_NONBLOCK);
    fcntl(confirmRead_, F_SETFL, O_NONBLOCK);
}

ClipboardKeeperLaunch::~ClipboardKeeperLaunch() { CloseAll(); }

void ClipboardKeeperLaunch::CloseAll() {
    for (int* fd : {&textRead_, &textWrite_, &confirmRead_, &confirmWrite_, &nowhere_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

bool ClipboardKeeperLaunch::Launch(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (nowhere_ < 0 || !clipboard) return false;
    const xcb_window_t owner = OwnClipboardWindow();
    if (owner == XCB_WINDOW_NONE) return false;
    if (!Spawn()) return false;

    // A keeper that dies early must not take this process with it through SIGPIPE.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGPIPE, &ignore, &previous);

    // The first line tells the keeper which window's ownership it takes over and how much text follows,
    // so that it keeps nothing of a text cut short.
    const bool confirmed =
        HandOver(std::to_string(owner) + " " + std::to_string(text.size()) + "\n" + text, *clipboard);

    sigaction(SIGPIPE, &previous, nullptr);
    CloseAll();
    return confirmed;
}

bool ClipboardKeeperLaunch::Spawn() {
    // The keeper gets the text on its input, confirms on its output, and has nothing else of ours: its
    // error output goes nowhere and it leads a session of its own, so it outlives us quietly.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, textRead_, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, confirmWrite_, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, nowhere_, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGHUP);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> variables = KeeperEnvironment(KeeperRoleValue(textRead_));
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    char* arguments[] = {const_cast<char*>("davlo-clipboard-keeper"), nullptr};
    pid_t keeper = 0;
    const int spawned =
        posix_spawn(&keeper, kOwnProgramFile, &actions, &attributes, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The keeper has its ends now; this program keeps only its own two.
    for (int* fd : {&textRead_, &confirmWrite_, &nowhere_}) {
        close(*fd);
        *fd = -1;
    }
    return spawned == 0;
}

bool ClipboardKeeperLaunch::HandOver(const std::string& input, QClipboard& clipboard) {
    std::size_t written = 0;
    bool confirmed = false;
    QEventLoop loop;
    QSocketNotifier sending(textWrite_, QSocketNotifier::Write);
    QObject::connect(&sending, &QSocketNotifier::activated, &loop, [&] {
        const ssize_t n = write(textWrite_, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if (written == input.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            sending.setEnabled(false);
            close(textWrite_);
            textWrite_ = -1;
        }
    });
    QSocketNotifier answer(confirmRead_, QSocketNotifier::Read);
    QObject::connect(&answer, &QSocketNotifier::activated, &loop, [&] {
        char byte = 0;
        const ssize_t n = read(confirmRead_, &byte, 1);
        if (n == 1 && byte == '1') {
            // Qt learns of the keeper's ownership on its own; until then it would offer its stale copy to a
            // clipboard manager on the way out.
            confirmed = true;
            answer.setEnabled(false);
            if (!clipboard.ownsClipboard()) loop.quit();
        } else if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            // The keeper has ended without confirming; whatever happens now is Qt's.
            answer.setEnabled(false);
            loop.quit();
        }
    });
    // Lost to the keeper or to a newer copy of another program's: in both cases this program is done.
    QObject::connect(&clipboard, &QClipboard::changed, &loop, [&](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard.ownsClipboard()) loop.quit();
    });
    QTimer::singleShot(kKeeperStartMs, &loop, &QEventLoop::quit);
    if (clipboard.ownsClipboard()) loop.exec();
    return confirmed;
}

}  // namespace davlo
