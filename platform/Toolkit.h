#pragma once

// The seam between the program and the window system: every toolkit operation the stopwatch and the
// application shell use, addressed by ControlId. The Qt binding implements it on Linux, the Win32 binding
// on Windows, and the tests implement it with a fake that records calls. It holds no stopwatch logic and
// knows no control of the program: only the kind of control each operation was made with.

#include <cstdint>
#include <string>

#include "platform/ControlId.h"
#include "platform/Geometry.h"
#include "platform/HandOver.h"

namespace davlo {

enum class EventKind { ControlEvent, CloseRequest, OtherEvent };

struct Event {
    EventKind kind = EventKind::OtherEvent;
    ControlId id = 0;  // Meaningful for ControlEvent only.
};

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

struct FontSpec {
    std::string face;
    int pixelHeight = 0;  // Character (em) height, not cell height.
    int weight = 400;     // 400 normal, 700 bold.
    // For a line edit: the widest text it must show whole. A binding that may give a stand-in of other
    // widths for the face takes a smaller height where the box would not show this text whole at this
    // one, rather than cut it. Empty: no such text.
    std::string widestText;
};

// Places of controls are Rects in pixels of the main window's client area. Texts are UTF-8 throughout.
// Operations on a ControlId that was never created, or whose creation failed, do nothing and read as empty.
// So do the multi-line box's own operations (InsertLineAtTop, RemoveAllLines, ReadWholeText) on a control
// of another kind, on every binding: nothing changes and no event is raised.
class Toolkit {
  public:
    virtual ~Toolkit() = default;

    // Opens the one top-level window, centred and shown, with a fixed frame whose only caption button is
    // the close box. False when no window can be had; then nothing exists.
    virtual bool OpenMainWindow(const std::string& title, int clientWidth, int clientHeight) = 0;
    // Keeps the window above all windows that are not themselves kept on top; moves nothing.
    virtual void MakeTopmost() = 0;
    // Shows the program file's icon of that number in the title bar and the task bar; an icon the
    // program file does not hold leaves the window as it was.
    virtual void SetWindowIcon(int icon) = 0;

    // Each control is created visible, in the stock GUI font, and becomes the next tab stop.
    virtual bool CreateButton(ControlId id, Rect place, const std::string& caption) = 0;
    virtual bool CreateLineEdit(ControlId id, Rect place, const std::string& text) = 0;
    virtual bool CreateMultiLineBox(ControlId id, Rect place) = 0;

    // None of the following raises an event.
    virtual void SetText(ControlId id, const std::string& text) = 0;
    // As SetText, for a text that the next one replaces within moments, many times a second (a running
    // time). The binding may show it a cheaper way, as long as what reads the control (the user, the
    // focus, assistive technology) never meets any text but the last.
    virtual void SetRunningText(ControlId id, const std::string& text) = 0;
    virtual void SetVisible(ControlId id, bool visible) = 0;
    // The last text assigned wins; it is shown literally, on one line. Screen readers read it as the
    // control's description.
    virtual void SetTooltip(ControlId id, const std::string& text) = 0;
    // What screen readers call the control. A button is called by its caption without one.
    virtual void SetAccessibleName(ControlId id, const std::string& name) = 0;
    // Vertical logical pixels per inch of the display, or 0 when it cannot be read.
    virtual int LogicalDpiY() = 0;
    // Creates the font and hands it to the control. False when the font cannot be had.
    virtual bool SetFont(ControlId id, const FontSpec& font) = 0;
    virtual void SetTextColour(ControlId id, Rgb colour) = 0;
    virtual void SetBackgroundColour(ControlId id, Rgb colour) = 0;

    // Puts text and one line break before everything the box holds, caret after the break. No event.
    virtual void InsertLineAtTop(ControlId id, const std::string& text) = 0;
    // Empties the box. Unlike every other programmatic change this is reported, as a ControlEvent of the
    // box, exactly like an edit by the user.
    virtual void RemoveAllLines(ControlId id) = 0;
    // Every line followed by CR LF, the last one included; the empty text for an empty box.
    virtual std::string ReadWholeText(ControlId id) = 0;

    // Replaces the whole clipboard with a plain Unicode text; the empty text is a real, empty offer.
    // When the clipboard cannot be had nothing changes.
    virtual void PutOnClipboard(const std::string& text) = 0;

    // Blocks without a time limit until an event is available and returns the oldest. While it blocks it
    // takes the worker's hand-overs.
    virtual Event WaitForEvent() = 0;

    // Removes the tooltip window, the main window and its controls; events still waiting are dropped.
    virtual void DestroyMainWindow() = 0;

    // How a worker thread has the user-interface thread run a piece of work.
    virtual HandOver& UiHandOver() = 0;
};

}  // namespace davlo
