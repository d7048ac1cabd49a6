#pragma once

// The Toolkit on Qt 6 Widgets, on X11 (and, as well as it can, on Wayland). Only the binding's files, the
// widget tests and the benchmark (the cost of a lap) include this header.
//
// What it does:
// - control events and close requests go into the program's own queue in the order they came and leave it
//   one per wait; the program's own changes raise nothing, but for removing all lines of the list, which is
//   reported like an edit;
// - input that arrives while an event waits to be taken is held and replayed after its handler ran, one
//   event at a time, so a batched double click acts on what the first click left;
// - on X11: the window is kept on top, centred with the frame its manager draws, centred again when the
//   screens change so that it is no longer wholly visible, and the clipboard's text outlives the program
//   through the keeper, which runs from the program's own file;
// - the buttons and the list take the desktop's font family at 8 points; nothing grows where Qt does not
//   enlarge the window; when the desktop's scale changes, the window is made again as at the new scale.
// What it cannot do: without X11 (on Wayland) the window is neither kept on top nor centred, and what the
// program copied is left to the compositor once the program has ended.

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/EventQueue.h"
#include "platform/FocusPlace.h"
#include "platform/Toolkit.h"

namespace davlo {

class ClipboardKeeperLaunch;
class QtEventRelay;
class QtHeldInput;
class QtSelectionGuard;
class QtTerminationSignals;

class QtToolkit final : public Toolkit {
  public:
    // Creates the application object with no arguments of the user's: none of them may reach Qt.
    QtToolkit();
    // Releases the toolkit, and the window if it still exists.
    ~QtToolkit() override;

    bool OpenMainWindow(const std::string& title, int clientWidth, int clientHeight) override;
    void MakeTopmost() override;
    void SetWindowIcon(int number) override;
    bool CreateButton(ControlId id, Rect place, const std::string& caption) override;
    bool CreateLineEdit(ControlId id, Rect place, const std::string& text) override;
    bool CreateMultiLineBox(ControlId id, Rect place) override;
    void SetText(ControlId id, const std::string& text) override;
    void SetRunningText(ControlId id, const std::string& text) override;
    void SetVisible(ControlId id, bool visible) override;
    void SetTooltip(ControlId id, const std::string& text) override;
    void SetAccessibleName(ControlId id, const std::string& name) override;
    int LogicalDpiY() override;
    bool SetFont(ControlId id, const FontSpec& font) override;
    void SetTextColour(ControlId id, Rgb colour) override;
    void SetBackgroundColour(ControlId id, Rgb colour) override;
    void InsertLineAtTop(ControlId id, const std::string& text) override;
    void RemoveAllLines(ControlId id) override;
    std::string ReadWholeText(ControlId id) override;
    void PutOnClipboard(const std::string& text) override;
    Event WaitForEvent() override;
    // If the program still owns the clipboard, its text is first handed to the clipboard keeper, while
    // the window still exists, so that it outlives the process.
    void DestroyMainWindow() override;
    HandOver& UiHandOver() override { return handOver_; }

    // From now on SIGTERM (a session's logout), SIGHUP and SIGINT arrive as close requests, in turn with
    // every other event, instead of killing the process.
    void TakeTerminationSignals();

    // For the widget tests: the window and a control by id (null when absent), and the events queued
    // but not yet taken.
    QWidget* Window() const;
    QWidget* Control(ControlId id) const;
    std::size_t QueuedEvents() const { return queue_.Size(); }
    // For the widget tests: the wait without the blocking. Replays held input as the wait does and takes
    // the oldest event, if there is one.
    std::optional<Event> TakeEventIfAny();

  private:
    friend class QtEventRelay;

    void Enqueue(Event event);
    void AddControl(ControlId id, QWidget* control, Rect place);
    void SetPaletteColour(ControlId id, QPalette::ColorRole role, Rgb colour);
    void PlaceCentred(int clientWidth, int clientHeight);
    // How many of the screen's pixels one of Qt's takes in the window: 1 where Qt does not scale it.
    double WindowScale() const;
    // Makes the window again as it is built at the scale Qt has now: Qt enlarges what it paints at once
    // when the desktop's scale changes, but leaves the window at its old size.
    void FollowScale();
    void FollowScaleSoon();
    // Puts the window at kept (in device pixels), or where the rule of the start puts a client area of
    // that size, until it stands there at that size, unless it was moved from old meanwhile.
    void SettlePlace(std::optional<Point> kept, Point old, Size client, int checksLeft);
    void HandOffClipboard();
    // Runs the worker's piece of work, and shows the running text it gave, once the worker is released.
    void TakeHandOver();

    std::unique_ptr<ClipboardKeeperLaunch> keeperLaunch_;
    int argc_ = 1;
    char* argv_[2];
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<QtSelectionGuard> selectionGuard_;
    std::unique_ptr<QWidget> window_;
    QtEventRelay* relay_ = nullptr;  // Owned by window_.
    QObject* handOverReceiver_ = nullptr;
    std::unique_ptr<QtTerminationSignals> signalWatch_;
    std::map<ControlId, QPointer<QWidget>> controls_;
    EventQueue queue_;
    std::unique_ptr<QtHeldInput> heldInput_;
    bool waiting_ = false;  // Inside the event wait, where events from outside arrive.
    FocusPlace focusPlace_;
    bool changingList_ = false;
    double builtScale_ = 0;  // The scale the window was last made at.
    // Each control's font as the program asked for it, in the window's pixels at builtScale_.
    std::map<ControlId, FontSpec> fontSpecs_;
    HandOver handOver_;
    bool takingHandOver_ = false;
    std::optional<std::pair<ControlId, QString>> deferredRunningText_;
};

}  // namespace davlo
