#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/posix/BootTimeClock.h"

namespace davlo {
namespace {

long long KernelClockMs(clockid_t id) {
    timespec reading{};
    clock_gettime(id, &reading);
    return static_cast<long long>(reading.tv_sec) * 1000 + reading.tv_nsec / 1000000;
}

// One reading of the program's clock with the boot clock read just before and just after it: a clock
// that counts what the boot clock counts lies between the two, whatever the machine's load.
struct Bracketed {
    long long bootBeforeMs;
    double clockMs;
    long long bootAfterMs;
};

Bracketed ReadBracketed(BootTimeClock& clock) {
    Bracketed reading{};
    reading.bootBeforeMs = KernelClockMs(CLOCK_BOOTTIME);
    reading.clockMs = clock.NowMs();
    reading.bootAfterMs = KernelClockMs(CLOCK_BOOTTIME);
    return reading;
}

TEST(BootTimeClock, AdvancesWithTheBootClock) {
    BootTimeClock clock;
    const Bracketed first = ReadBracketed(clock);
    // Only lets time pass: the verdict does not depend on how long this takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const Bracketed second = ReadBracketed(clock);

    for (const Bracketed& reading : {first, second}) {
        EXPECT_EQ(reading.clockMs, std::floor(reading.clockMs)) << "not a whole millisecond";
        EXPECT_GE(reading.clockMs, static_cast<double>(reading.bootBeforeMs));
        EXPECT_LE(reading.clockMs, static_cast<double>(reading.bootAfterMs));
    }
    // The span agrees with the boot clock's to within a millisecond whenever the brackets are tight.
    const double spanMs = second.clockMs - first.clockMs;
    EXPECT_GE(spanMs, static_cast<double>(second.bootBeforeMs - first.bootAfterMs));
    EXPECT_LE(spanMs, static_cast<double>(second.bootAfterMs - first.bootBeforeMs));
    EXPECT_GE(spanMs, 30.0);
}

TEST(BootTimeClock, NeverGoesBackAcrossTwoThreads) {
    constexpr int kReadsPerThread = 300000;
    BootTimeClock clock;
    // The latest reading any thread has published: a reading taken after seeing it may not be earlier.
    std::atomic<double> latestMs{clock.NowMs()};
    std::atomic<int> backwards{0};
    auto reader = [&] {
        double ownLastMs = 0;
        for (int i = 0; i < kReadsPerThread; ++i) {
            const double seenMs = latestMs.load(std::memory_order_acquire);
            const double nowMs = clock.NowMs();
            if (nowMs < seenMs || nowMs < ownLastMs) backwards.fetch_add(1, std::memory_order_relaxed);
            ownLastMs = nowMs;
            double expected = seenMs;
            while (expected < nowMs &&
                   !latestMs.compare_exchange_weak(expected, nowMs, std::memory_order_acq_rel)) {
            }
        }
    };
    std::thread other(reader);
    reader();
    other.join();
    EXPECT_EQ(backwards.load(), 0);
}

// What a child process saw of the clocks across its move into a time namespace whose boot clock runs
// ten minutes ahead: to the clocks, the same as ten minutes of suspend between two readings.
struct SuspendSeen {
    bool simulated;
    long long clockJumpMs;
    long long monotonicJumpMs;
    char whyNot[160];
};

constexpr long long kSuspendSeconds = 600;

// Writes the child's answer and ends the child; failedStep names what could not be done, if anything.
[[noreturn]] void Answer(int out, SuspendSeen& seen, const char* failedStep) {
    if (failedStep != nullptr)
        std::snprintf(seen.whyNot, sizeof seen.whyNot, "%s: %s", failedStep, std::strerror(errno));
    [[maybe_unused]] const ssize_t written = write(out, &seen, sizeof seen);
    _exit(0);
}

[[noreturn]] void SimulateSuspendInChild(int out) {
    SuspendSeen seen{};
    // An ordinary user gets the right to make a time namespace in a user namespace of its own.
    if (geteuid() != 0 && unshare(CLONE_NEWUSER) != 0) Answer(out, seen, "a user namespace");
    // This process may itself run in a time namespace: the new one is ahead of the present one.
    long long presentSeconds = 0;
    long long presentNanoseconds = 0;
    if (std::FILE* present = std::fopen("/proc/self/timens_offsets", "r")) {
        char name[32];
        long long seconds = 0;
        long long nanoseconds = 0;
        while (std::fscanf(present, "%31s %lld %lld", name, &seconds, &nanoseconds) == 3) {
            if (std::strcmp(name, "boottime") == 0 || std::strcmp(name, "7") == 0) {
                presentSeconds = seconds;
                presentNanoseconds = nanoseconds;
            }
        }
        std::fclose(present);
    }
    if (unshare(CLONE_NEWTIME) != 0) Answer(out, seen, "a time namespace");
    const int offsets = open("/proc/self/timens_offsets", O_WRONLY);
    if (offsets < 0) Answer(out, seen, "/proc/self/timens_offsets");
    const std::string line = "boottime " + std::to_string(presentSeconds + kSuspendSeconds) + " " +
                             std::to_string(presentNanoseconds) + "\n";
    if (write(offsets, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        Answer(out, seen, "setting the boot clock's offset");
    close(offsets);
    const int space = open("/proc/self/ns/time_for_children", O_RDONLY);
    if (space < 0) Answer(out, seen, "/proc/self/ns/time_for_children");

    BootTimeClock clock;
    const double beforeMs = clock.NowMs();
    const long long monotonicBeforeMs = KernelClockMs(CLOCK_MONOTONIC);
    if (setns(space, CLONE_NEWTIME) != 0) Answer(out, seen, "entering the time namespace");
    seen.clockJumpMs = static_cast<long long>(clock.NowMs() - beforeMs);
    seen.monotonicJumpMs = KernelClockMs(CLOCK_MONOTONIC) - monotonicBeforeMs;
    seen.simulated = true;
    Answer(out, seen, nullptr);
}

TEST(BootTimeClock, CountsASuspendSimulatedByATimeNamespace) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        SimulateSuspendInChild(pipeEnds[1]);
    }
    close(pipeEnds[1]);
    SuspendSeen seen{};
    const ssize_t got = read(pipeEnds[0], &seen, sizeof seen);
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof seen)) << "the child ended without an answer";
    if (!seen.simulated) GTEST_SKIP() << "no time namespace here (" << seen.whyNot << ")";

    // The monotonic clock did not move, so the namespace moved only the boot clock, as a suspend does.
    EXPECT_LT(seen.monotonicJumpMs, 10000);
    EXPECT_GE(seen.clockJumpMs, kSuspendSeconds * 1000);
    EXPECT_LT(seen.clockJumpMs, kSuspendSeconds * 1000 + 10000);
}

}  // namespace
}  // namespace davlo
