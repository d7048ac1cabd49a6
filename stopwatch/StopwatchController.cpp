#include "stopwatch/StopwatchController.h"

#include <string>

#include "stopwatch/Controls.h"
#include "stopwatch/ElapsedText.h"

namespace davlo {

StopwatchController::StopwatchController(Toolkit& toolkit, Clock& clock, DisplayRefresher& refresher)
    : toolkit_(toolkit), clock_(clock), refresher_(refresher) {}

void StopwatchController::HandleControlEvent(ControlId id) {
    // A hidden button raises nothing, so the id alone tells which command is meant in every state.
    switch (id) {
        case kStartButton:
            onStart();
            break;
        case kStopButton:
            onStop();
            break;
        case kLapButton:
            onLapTime();
            break;
        case kClearButton:
            onClear();
            break;
        case kExitButton:
            onExit();
            break;
        case kLapList:
            onListEvent();
            break;
        default:
            break;
    }
}

void StopwatchController::onStart() {
    startMs = clock_.NowMs();
    refresher_.BeginRefresh(startMs);
    toolkit_.SetVisible(kStartButton, false);
    toolkit_.SetVisible(kStopButton, true);
    toolkit_.SetVisible(kLapButton, true);
    toolkit_.SetVisible(kExitButton, false);
    watchState = WatchState::Running;
}

void StopwatchController::onStop() {
    // The clock is read before the refresher is ended, so ending it does not lengthen the time.
    nowMs = clock_.NowMs();
    refresher_.EndRefresh();
    const std::string text = ElapsedText(SpanMs(startMs, nowMs));
    toolkit_.SetText(kTimeDisplay, text);
    toolkit_.InsertLineAtTop(kLapList, text);
    toolkit_.SetVisible(kStopButton, false);
    toolkit_.SetVisible(kClearButton, true);
    toolkit_.SetVisible(kLapButton, false);
    toolkit_.SetText(kExitButton, kExitCopyCaption);
    toolkit_.SetVisible(kExitButton, true);
    toolkit_.SetTooltip(kExitButton, kExitCopyTooltip);
    watchState = WatchState::Stopped;
}

void StopwatchController::onLapTime() {
    nowMs = clock_.NowMs();
    toolkit_.InsertLineAtTop(kLapList, ElapsedText(SpanMs(startMs, nowMs)));
}

void StopwatchController::onClear() {
    // Emptying the list is reported as a list event; its handler then puts the empty text on the clipboard.
    toolkit_.RemoveAllLines(kLapList);
    toolkit_.SetText(kTimeDisplay, kResetDisplayText);
    toolkit_.SetVisible(kClearButton, false);
    toolkit_.SetVisible(kStartButton, true);
    toolkit_.SetText(kExitButton, kExitCaption);
    toolkit_.SetTooltip(kExitButton, kExitTooltip);
    watchState = WatchState::Ready;
}

void StopwatchController::onExit() {
    // The list's text decides, not the caption: typed text is kept, an emptied list leaves the clipboard.
    const std::string text = toolkit_.ReadWholeText(kLapList);
    if (!text.empty()) toolkit_.PutOnClipboard(text);
    quitRequested = true;
}

void StopwatchController::onListEvent() { toolkit_.PutOnClipboard(toolkit_.ReadWholeText(kLapList)); }

}  // namespace davlo
