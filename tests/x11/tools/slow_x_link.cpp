// An LD_PRELOAD shim that makes the X link of one program slow, for the end-to-end tests.
//
// In the program whose name (the last part of argv[0]) is SLOW_X_PROGRAM, every write to a socket first
// waits SLOW_X_DELAY_MS milliseconds, so each round trip to the X server costs that much more; and while
// SLOW_X_GATE names a file that does not exist yet, every such write waits for it to appear, which holds
// the program before its first word to the X server for as long as a test likes; the shim creates the file
// SLOW_X_GATE.held when it first holds one. Every other program, and every write that is not to a socket (a
// pipe, a file), is left alone.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

bool Concerned(int fd) {
    static const bool program = [] {
        const char* wanted = std::getenv("SLOW_X_PROGRAM");
        return wanted && std::strcmp(wanted, program_invocation_short_name) == 0;
    }();
    struct stat info {};
    return program && fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

void Pause(long ms) {
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void Hold(int fd) {
    if (!Concerned(fd)) return;
    const int saved = errno;
    const char* gate = std::getenv("SLOW_X_GATE");
    if (gate && *gate && access(gate, F_OK) != 0) {
        const int held = open((std::string(gate) + ".held").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (held >= 0) close(held);
        while (access(gate, F_OK) != 0) Pause(10);
    }
    if (const char* delay = std::getenv("SLOW_X_DELAY_MS")) Pause(std::atol(delay));
    errno = saved;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t writev(int fd, const iovec* pieces, int count) {
    static const auto next = Next<ssize_t (*)(int, const iovec*, int)>("writev");
    Hold(fd);
    return next(fd, pieces, count);
}

extern "C" ssize_t sendmsg(int fd, const msghdr* message, int flags) {
    static const auto next = Next<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
    Hold(fd);
    return next(fd, message, flags);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    Hold(fd);
    return next(fd, data, size);
}
