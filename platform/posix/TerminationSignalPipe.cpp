#include "platform/posix/TerminationSignalPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace davlo {
namespace {

// The signal handler's end of the pipe.
int signalPipeWrite = -1;

void OnTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(signalPipeWrite, &byte, 1);
    errno = saved;
}

}  // namespace

int CatchTerminationSignals() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    signalPipeWrite = ends[1];
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
    return ends[0];
}

void DrainTerminationSignals(int readEnd) {
    char bytes[16];
    while (read(readEnd, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace davlo
