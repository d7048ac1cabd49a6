// An LD_PRELOAD shim that makes the X link of one program slow, for the end-to-end tests.
//
// In the program whose name (the last part of argv[0]) is SLOW_X_PROGRAM, every write to a socket first
// waits SLOW_X_DELAY_MS milliseconds, so each round trip to the X server costs that much more; and while
// SLOW_X_GATE names a file that does not exist yet, every such write waits for it to appear, which holds
// the program before its first word to the X server for as long as a test likes; the shim creates the file
// SLOW_X_GATE.held when it first holds one. With SLOW_X_GATE_OPCODE set to an X request's major opcode
// (SetSelectionOwner is 22), the gate holds only a write that carries a request of that opcode, which
// holds the program at one chosen step, after everything it has sent before; the writes are read as runs
// of whole requests, as xcb sends them. With SLOW_X_GATE_NTH=N, the gate lets pass the first N - 1 writes
// it would hold while the file is missing, and holds the Nth. Every other program, and every write that is
// not to a socket (a pipe, a file), is left alone.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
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

// Whether the bytes carry a request of the opcode given. A request gives its length in its third and
// fourth bytes, in four-byte units and in the client's own byte order; zero there means a BIG-REQUESTS
// length in the four bytes after. The connection's opening bytes are read the same way: their first byte,
// 'l' or 'B', stands for no opcode a test would gate on.
bool Carries(const std::string& bytes, unsigned opcode) {
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) == opcode) return true;
        std::uint16_t units16 = 0;
        std::memcpy(&units16, bytes.data() + at + 2, sizeof units16);
        std::uint64_t units = units16;
        if (units == 0) {
            std::uint32_t units32 = 0;
            if (at + 8 > bytes.size()) return false;
            std::memcpy(&units32, bytes.data() + at + 4, sizeof units32);
            units = units32;
        }
        if (units == 0) return false;
        at += static_cast<std::size_t>(units * 4);
    }
    return false;
}

// Whether the gate holds this write: every write, unless the gate waits for one opcode only.
bool Gated(const iovec* pieces, std::size_t count) {
    const char* wanted = std::getenv("SLOW_X_GATE_OPCODE");
    if (!wanted || !*wanted) return true;
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.append(static_cast<const char*>(pieces[i].iov_base), pieces[i].iov_len);
    return Carries(bytes, static_cast<unsigned>(std::atoi(wanted)));
}

// Whether this write, one the gate would hold, is the one that SLOW_X_GATE_NTH names (by default the
// first); every later one is held too.
bool Nth() {
    static std::atomic<long> seen{0};
    const char* nth = std::getenv("SLOW_X_GATE_NTH");
    return ++seen >= (nth && *nth ? std::atol(nth) : 1);
}

void Hold(int fd, const iovec* pieces, std::size_t count) {
    if (!Concerned(fd)) return;
    const int saved = errno;
    const char* gate = std::getenv("SLOW_X_GATE");
    if (gate && *gate && access(gate, F_OK) != 0 && Gated(pieces, count) && Nth()) {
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
    Hold(fd, pieces, count > 0 ? static_cast<std::size_t>(count) : 0);
    return next(fd, pieces, count);
}

extern "C" ssize_t sendmsg(int fd, const msghdr* message, int flags) {
    static const auto next = Next<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
    Hold(fd, message->msg_iov, message->msg_iovlen);
    return next(fd, message, flags);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    const iovec piece{const_cast<void*>(data), size};
    Hold(fd, &piece, 1);
    return next(fd, data, size);
}
