#include "platform/ClipboardKeeperLaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <cstring>

extern char** environ;

namespace davlo {
namespace {

constexpr int kConfirmMs = 400;
constexpr int kWriteMs = 1000;

// Beside the program in the build tree; in the libexec folder once installed.
std::string KeeperPath() {
    const QString folder = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {folder + QStringLiteral("/davlo-clipboard-keeper"),
          folder + QStringLiteral("/" DAVLO_KEEPER_RELATIVE_DIR "/davlo-clipboard-keeper")}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return info.canonicalFilePath().toStdString();
    }
    return {};
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool WriteAll(int fd, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteMs);
    std::size_t written = 0;
    while (written < text.size()) {
        pollfd descriptor{fd, POLLOUT, 0};
        if (poll(&descriptor, 1, MillisecondsLeft(deadline)) <= 0) return false;
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) written += static_cast<std::size_t>(n);
    }
    return true;
}

class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

}  // namespace

bool LaunchClipboardKeeper(const std::string& text) {
    const std::string path = KeeperPath();
    if (path.empty()) return false;

    int textPipe[2];
    int confirmPipe[2];
    if (pipe2(textPipe, O_CLOEXEC) != 0) return false;
    Descriptor textRead(textPipe[0]), textWrite(textPipe[1]);
    if (pipe2(confirmPipe, O_CLOEXEC) != 0) return false;
    Descriptor confirmRead(confirmPipe[0]), confirmWrite(confirmPipe[1]);
    fcntl(textWrite.get(), F_SETFL, O_NONBLOCK);

    // The keeper gets the text on its input, confirms on its output, and has nothing else of ours: its
    // error output goes nowhere and it leads a session of its own, so it outlives us quietly.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, textRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, confirmWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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

    char* arguments[] = {const_cast<char*>("davlo-clipboard-keeper"), nullptr};
    pid_t keeper = 0;
    const int spawned = posix_spawn(&keeper, path.c_str(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return false;
    textRead.Close();
    confirmWrite.Close();

    // A keeper that dies early must not take this process with it through SIGPIPE.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGPIPE, &ignore, &previous);
    const bool sent = WriteAll(textWrite.get(), text);
    sigaction(SIGPIPE, &previous, nullptr);
    textWrite.Close();
    if (!sent) return false;

    pollfd descriptor{confirmRead.get(), POLLIN, 0};
    char answer = 0;
    return poll(&descriptor, 1, kConfirmMs) == 1 && read(confirmRead.get(), &answer, 1) == 1 && answer == '1';
}

}  // namespace davlo
