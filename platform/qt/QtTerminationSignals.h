#pragma once

// The signals that would end the process from outside (platform/posix/TerminationSignalPipe.h), taken
// on the user-interface thread: each arrives there as a call, in turn with every other event, instead of
// killing the process, so that the program ends as it does on a close request. It does not decide what a
// signal means.

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace davlo {

class QtTerminationSignals final : public QObject {
  public:
    // From now on each of the signals calls onSignal from the event loop. Where no pipe can be had for
    // them, the signals keep their default and end the process.
    explicit QtTerminationSignals(std::function<void()> onSignal);

  private:
    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace davlo
