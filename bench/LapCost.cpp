// The cost of one more Lap Time, and of reading the whole list, when the list already holds 10 000
// recorded times, against the same with the first laps: the real controller on the real widgets
// (offscreen), timed with the steady clock.

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/MainWindow.h"
#include "platform/posix/BootTimeClock.h"
#include "platform/posix/PosixThreads.h"
#include "platform/qt/QtToolkit.h"
#include "stopwatch/Controls.h"
#include "stopwatch/DisplayRefresher.h"
#include "stopwatch/StopwatchController.h"

namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsPer(Clock::duration d, int count) {
    return std::chrono::duration<double, std::micro>(d).count() / count;
}

}  // namespace

int main() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    davlo::QtToolkit toolkit;
    davlo::BootTimeClock clock;
    davlo::PosixThreads threads;
    davlo::DisplayRefresher refresher(toolkit, clock, threads);
    davlo::StopwatchController controller(toolkit, clock, refresher);
    davlo::BuildMainWindow(toolkit);
    controller.HandleControlEvent(davlo::kStartButton);
    refresher.EndRefresh();  // The laps are measured alone, without the display's updates.

    constexpr int kSample = 200;
    constexpr int kList = 10'000;
    auto lapBatch = [&] {
        const auto begin = Clock::now();
        for (int i = 0; i < kSample; ++i) controller.HandleControlEvent(davlo::kLapButton);
        QCoreApplication::processEvents();
        return MicrosecondsPer(Clock::now() - begin, kSample);
    };
    auto readCost = [&](std::size_t& bytes) {
        const auto begin = Clock::now();
        constexpr int kReads = 20;
        for (int i = 0; i < kReads; ++i) bytes = toolkit.ReadWholeText(davlo::kLapList).size();
        return MicrosecondsPer(Clock::now() - begin, kReads);
    };

    const double firstLapsUs = lapBatch();
    std::size_t firstBytes = 0;
    const double firstReadUs = readCost(firstBytes);
    while (toolkit.ReadWholeText(davlo::kLapList).size() < static_cast<std::size_t>(kList - kSample) * 13) {
        lapBatch();
    }
    const double lateLapsUs = lapBatch();
    std::size_t lateBytes = 0;
    const double lateReadUs = readCost(lateBytes);

    std::printf("%-34s %12s %12s %8s\n", "figure", "first laps", "10 000 laps", "ratio");
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "one Lap Time (us)", firstLapsUs, lateLapsUs,
                lateLapsUs / firstLapsUs);
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "whole-text read (us)", firstReadUs, lateReadUs,
                lateReadUs / firstReadUs);
    const double firstPerKb = firstReadUs / (static_cast<double>(firstBytes) / 1024);
    const double latePerKb = lateReadUs / (static_cast<double>(lateBytes) / 1024);
    std::printf("%-34s %12.2f %12.2f %8.2f\n", "whole-text read per KiB (us)", firstPerKb, latePerKb,
                latePerKb / firstPerKb);
    toolkit.DestroyMainWindow();
    return 0;
}
