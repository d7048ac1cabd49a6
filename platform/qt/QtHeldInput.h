#pragma once

// Keeps the user's input to the main window in step with the program. Qt delivers a whole batch of
// pending input at once, so on a busy machine the second click of a double click would be hit-tested
// against buttons that the first click's handler is about to swap. While the program has an event it has
// not yet taken, input for the window is held here instead, and replayed one event at a time once the
// program waits again, so every click and key lands on what is shown after the previous one was handled.
// It does not decide what an input means; Qt's own delivery still does that at replay.

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <deque>
#include <functional>

namespace davlo {

class QtHeldInput final : public QObject {
  public:
    // holding tells whether input must be held now: the program has an event it has not taken yet.
    explicit QtHeldInput(std::function<bool()> holding);
    ~QtHeldInput() override;

    // The window whose mouse and key input is kept in step; null stops watching.
    void Watch(QWindow* window);

    bool HasHeld() const { return !held_.empty(); }
    // Keeps a step of the program's own (a close request, say) behind the input held before it.
    void HoldStep(std::function<void()> step) { held_.push_back(std::move(step)); }
    // Delivers the oldest held input to the window as if it had just arrived.
    void ReplayOldest();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<bool()> holding_;
    QPointer<QWindow> window_;
    std::deque<std::function<void()>> held_;
    bool replaying_ = false;
};

}  // namespace davlo
