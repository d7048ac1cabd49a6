#include "platform/x11/X11Display.h"

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace davlo {
namespace {

// Sends the process's error output nowhere while it lives. Only for the single-threaded start: the
// descriptor is the whole process's.
class SilencedErrorOutput {
  public:
    SilencedErrorOutput() : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere >= 0) {
            dup2(nowhere, STDERR_FILENO);
            close(nowhere);
        }
    }
    ~SilencedErrorOutput() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    SilencedErrorOutput(const SilencedErrorOutput&) = delete;
    SilencedErrorOutput& operator=(const SilencedErrorOutput&) = delete;

  private:
    int saved_;
};

}  // namespace

bool CanReachX11Display() {
    // libxcb itself prints the reason a server gives for refusing the connection (a wrong XAUTHORITY,
    // say); the program prints nothing.
    const SilencedErrorOutput silenced;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

}  // namespace davlo
