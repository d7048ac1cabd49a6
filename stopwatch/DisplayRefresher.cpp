#include "stopwatch/DisplayRefresher.h"

#include <mutex>
#include <string>
#include <utility>

#include "stopwatch/Controls.h"
#include "stopwatch/ElapsedText.h"

namespace davlo {
namespace {

// The timer resolution is raised once in the life of the process, before the first pause, and stays.
std::once_flag timerResolutionRaised;

}  // namespace

DisplayRefresher::DisplayRefresher(Toolkit& toolkit, Clock& clock, Threads& threads)
    : toolkit_(toolkit), clock_(clock), threads_(threads) {}

DisplayRefresher::~DisplayRefresher() { EndRefresh(); }

void DisplayRefresher::BeginRefresh(ClockMs startMs) {
    // One run at a time: a run still going is ended first, its worker asked to stop and joined while its
    // hand-overs are dropped. Dropping it unasked would join a worker that waits for a hand-over forever.
    EndRefresh();
    auto run = std::make_unique<Run>(startMs, clock_.MakePause());
    toolkit_.UiHandOver().BeginWorker();
    Run& running = *run;
    run->worker = threads_.StartWorker([this, &running] { Refresh(running); });
    if (run->worker) run_ = std::move(run);
}

void DisplayRefresher::EndRefresh() {
    if (!run_) return;
    run_->stopRequested.store(true);
    // A cut pause stays cut: a worker that has not reached its pause yet does not wait in it either.
    run_->pause->Cut();
    toolkit_.UiHandOver().DiscardUntilWorkerFinished();
    run_->worker->Join();
    run_.reset();
}

void DisplayRefresher::Refresh(Run& run) {
    HandOver& handOver = toolkit_.UiHandOver();
    while (!run.stopRequested.load()) {
        const ClockMs readingMs = clock_.NowMs();
        std::string text = ElapsedText(SpanMs(run.startMs, readingMs));
        handOver.RunOnUiThread([this, &run, shown = std::move(text)] {
            if (!run.stopRequested.load()) toolkit_.SetRunningText(kTimeDisplay, shown);
        });

        std::call_once(timerResolutionRaised, [this] { threads_.RaiseTimerResolution(); });
        run.pause->Wait(kRefreshPauseMs);
    }
    handOver.MarkWorkerFinished();
}

}  // namespace davlo
