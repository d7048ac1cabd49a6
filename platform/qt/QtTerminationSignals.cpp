/*
 * Turns the readable end of a signal pipe into calls of a handler, through a socket notifier.
 */
#include "platform/qt/QtTerminationSignals.h"

#include <utility>

#include "platform/posix/TerminationSignalPipe.h"

namespace davlo {

QtTerminationSignals::QtTerminationSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    const int readEnd = CatchTerminationSignals();
    if (readEnd < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this, readEnd] {
        // Emptied first, since the notifier fires again for as long as unread bytes remain.
        DrainTerminationSignals(readEnd);
        onSignal_();
    });
}

}  // namespace davlo
