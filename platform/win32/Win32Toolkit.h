#pragma once

// The Toolkit on Win32: the system's push buttons, edit box, rich edit box and tooltip control. Only the
// binding's files and its tests include this.
//
// What it does:
// - control notifications and close requests go into the program's own queue in the order they came and
//   leave it one per wait, also when a message sent from another thread or program raised them; the
//   program's own changes raise nothing, but for removing all lines of the list, which is reported like an
//   edit;
// - a click still queued when its button is hidden is dropped (there is no held input as on Qt: the
//   system delivers one message at a time);
// - the rich edit box has the visual style's border of an edit box, as the edit box has, which it would not
//   draw by itself (Win32ThemedBorder.h);
// - a control's name for screen readers is a hidden label just before it, as the system's accessibility
//   layer looks for one beside an edit box;
// - the window is topmost and centred by the system's own means, and keeps its whole outer size on a
//   screen smaller than it, which the system would shrink it to; the clipboard outlives the program
//   through the system, so no keeper is needed.
// What it cannot do: under Wine the rich edit box has no name for screen readers. Wine's accessibility
// layer takes the label for the edit box only, answers the system's means of naming any window
// (IAccPropServices::SetHwndPropStr) with E_NOTIMPL (Wine 8), and names a plain window by its text, which
// for the box is its content. Only an accessible object of the program's own, given in answer to
// WM_GETOBJECT, would carry the name on both systems: a whole IAccessible for one name. The box keeps its
// label for the layers that read one. Nor does it know anything of the desktop's font or scale beyond what
// the system gives a program that declares no DPI awareness.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ControlKind.h"
#include "platform/EventQueue.h"
#include "platform/FocusPlace.h"
#include "platform/Toolkit.h"

namespace davlo {

class Win32Toolkit final : public Toolkit {
  public:
    explicit Win32Toolkit(HINSTANCE instance);
    // Releases what the window's controls used, their fonts and brushes, after they are gone.
    ~Win32Toolkit() override;

    bool OpenMainWindow(const std::string& title, int clientWidth, int clientHeight) override;
    void MakeTopmost() override;
    void SetWindowIcon(int icon) override;
    bool CreateButton(ControlId id, Rect place, const std::string& caption) override;
    bool CreateLineEdit(ControlId id, Rect place, const std::string& text) override;
    bool CreateMultiLineBox(ControlId id, Rect place) override;
    void SetText(ControlId id, const std::string& text) override;
    // The system's edit box redraws only what changed: nothing cheaper to be had.
    void SetRunningText(ControlId id, const std::string& text) override { SetText(id, text); }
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
    void DestroyMainWindow() override;
    HandOver& UiHandOver() override { return handOver_; }

    // For the binding's tests.
    HWND Window() const { return window_; }
    HWND Control(ControlId id) const;
    HWND TooltipWindow() const { return tooltip_; }
    std::size_t QueuedEvents() const { return queue_.Size(); }
    // Dispatches the messages already waiting, without blocking.
    void PumpWaitingMessages();

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Dispatch(MSG& message);
    bool MoveFocusByTab(const MSG& message);
    // The visible, enabled tab stops in tab order.
    std::vector<HWND> TabStops() const;
    // What a control was made with, and the font and colours the program gave it; it owns the font and
    // the brush.
    struct ControlEntry {
        ControlId id;
        HWND window;
        ControlKind kind;
        HFONT font = nullptr;
        std::optional<COLORREF> textColour;
        std::optional<COLORREF> background;
        HBRUSH backgroundBrush = nullptr;
        // A hidden static text just before the control, which screen readers take for its name.
        HWND nameLabel = nullptr;
    };
    ControlEntry* Find(ControlId id);
    // The rich edit box of that id; null for an id of another kind or of none.
    HWND Box(ControlId id) const;
    const ControlEntry* Find(ControlId id) const;
    ControlEntry* FindWindow(HWND control);
    HWND Create(ControlId id, ControlKind kind, const wchar_t* windowClass, DWORD style, DWORD exStyle,
                Rect place, const std::wstring& text);
    // Forgets the controls and frees their fonts and brushes; the controls themselves must be gone.
    void ReleaseControls();
    void Enqueue(Event event) { queue_.Push(event); }

    HINSTANCE instance_;
    HWND window_ = nullptr;
    SIZE outerSize_{};  // The main window's, kept whatever the size of the screen.
    HWND tooltip_ = nullptr;
    HMODULE richEditLibrary_ = nullptr;
    std::vector<ControlEntry> controls_;  // In creation order, which is tab order.
    EventQueue queue_;
    int programChanges_ = 0;  // Above zero while the program itself changes a text.
    HWND focusWhileInactive_ = nullptr;
    FocusPlace focusPlace_;
    HandOver handOver_;
};

}  // namespace davlo
