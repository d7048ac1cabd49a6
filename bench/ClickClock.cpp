// click_clock WINDOW X Y COUNT GAP_MS: clicks the left button COUNT times at the point (X, Y) of WINDOW
// through XTEST, each held down for 30 ms and GAP_MS to GAP_MS + 25 ms apart (the jitter keeps the clicks
// from locking onto the display's refresh period), and prints for each click the X server's time of its
// release, taken from the XInput2 raw event: milliseconds of the server's monotonic clock, the time the
// server gave the event. Beside it goes the moment, in nanoseconds of the same clock, just before the driver
// sent the release: the server cannot have stamped the release earlier, which bounds the whole
// milliseconds from below. It asks for real-time scheduling first, so that on a loaded machine its own
// lateness does not pace the clicks; it says so on stderr when it cannot have it.

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <sched.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr int kRealTimePriority = 50;
constexpr int kJitterMs = 25;
constexpr int kHoldMs = 30;

void SleepMs(int ms) {
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

constexpr int kReleaseBoundMs = 5000;

// Waits for the raw release of the button and returns its server time; 0 when none came in time.
unsigned long ReleaseTime(Display* display, int inputOpcode) {
    for (;;) {
        if (XPending(display) == 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            if (poll(&connection, 1, kReleaseBoundMs) <= 0) return 0;
        }
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != inputOpcode) continue;
        if (!XGetEventData(display, cookie)) continue;
        const bool release = cookie->evtype == XI_RawButtonRelease;
        const unsigned long time = static_cast<const XIRawEvent*>(cookie->data)->time;
        XFreeEventData(display, cookie);
        if (release) return time;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const int count = std::atoi(argv[4]), gapMs = std::atoi(argv[5]);

    sched_param priority{};
    priority.sched_priority = kRealTimePriority;
    if (sched_setscheduler(0, SCHED_FIFO, &priority) != 0) std::fprintf(stderr, "no real-time priority\n");

    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    int inputOpcode = 0, firstEvent = 0, firstError = 0;
    int major = 2, minor = 2;  // From 2.1 raw events arrive while another client holds a grab.
    if (!XQueryExtension(display, "XInputExtension", &inputOpcode, &firstEvent, &firstError) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display, root, &mask, 1);

    int rootX = 0, rootY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, root, x, y, &rootX, &rootY, &child)) return 1;
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);
    SleepMs(100);

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> jitter(0, kJitterMs);
    for (int i = 0; i < count; ++i) {
        // Held down for a moment, as a hand does: the press is over, its repaint done, when the release
        // comes, so the figure is that of the release alone.
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XFlush(display);
        SleepMs(kHoldMs);
        timespec sent{};
        clock_gettime(CLOCK_MONOTONIC, &sent);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        const unsigned long released = ReleaseTime(display, inputOpcode);
        if (released == 0) return 1;
        std::printf("%lu %lld\n", released,
                    static_cast<long long>(sent.tv_sec) * 1000000000LL + sent.tv_nsec);
        std::fflush(stdout);
        SleepMs(gapMs + jitter(random));
    }
    XCloseDisplay(display);
    return 0;
}
