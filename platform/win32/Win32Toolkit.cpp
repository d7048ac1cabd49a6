#include "platform/win32/Win32Toolkit.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <utility>

#include "platform/CentredPlacement.h"
#include "platform/WholeText.h"
#include "platform/win32/Win32SystemLibrary.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32ThemedBorder.h"

namespace davlo {
namespace {

constexpr wchar_t kWindowClass[] = L"DavloStopWatchWindow";
constexpr UINT kHandOverMessage = WM_APP + 1;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
// A busy clipboard is tried again this often, this far apart: about a tenth of a second in all.
constexpr int kClipboardRetries = 10;
constexpr DWORD kClipboardRetryPauseMs = 10;

// Where a control is in its window's client area.
Rect PlaceOf(HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

}  // namespace

Win32Toolkit::Win32Toolkit(HINSTANCE instance) : instance_(instance) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    handOver_.SetWakeUp([this] {
        if (window_) PostMessageW(window_, kHandOverMessage, 0, 0);
    });
}

Win32Toolkit::~Win32Toolkit() {
    DestroyMainWindow();
    if (richEditLibrary_) FreeLibrary(richEditLibrary_);
    UnregisterClassW(kWindowClass, instance_);
}

bool Win32Toolkit::OpenMainWindow(const std::string& title, int clientWidth, int clientHeight) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Win32Toolkit::WindowProc;
    windowClass.hInstance = instance_;
    // No class icon: the window shows the one the program asks for (SetWindowIcon).
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    // The outer size is the smallest whose client area is the one asked for, by the system's own rule.
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0);
    outerSize_ = {outer.right - outer.left, outer.bottom - outer.top};
    window_ = CreateWindowExW(0, kWindowClass, Wide(title).c_str(), kWindowStyle, 0, 0, outerSize_.cx,
                              outerSize_.cy, nullptr, nullptr, instance_, this);
    if (!window_) return false;
    // The same rule as on every platform, with the frame the system adds to the client area.
    const FrameExtents frame{-outer.left, outer.right - clientWidth, -outer.top, outer.bottom - clientHeight};
    const Point corner = CentredClientCorner({GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                                             {clientWidth, clientHeight}, frame);
    // Sized again, not only moved: the system asks for the largest size allowed (WM_GETMINMAXINFO) before
    // the window exists for this program, and on a screen smaller than the window it has made the window
    // smaller, and the client area with it.
    SetWindowPos(window_, nullptr, corner.x - frame.left, corner.y - frame.top, outerSize_.cx, outerSize_.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    return true;
}

void Win32Toolkit::MakeTopmost() {
    if (window_) SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Toolkit::SetWindowIcon(int icon) {
    if (!window_) return;
    // Shared icons belong to the system, which frees them with the module: the window holds them and
    // frees nothing, and a second call loads none.
    for (const auto& [kind, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        const int size = GetSystemMetrics(metric);
        if (HANDLE image = LoadImageW(instance_, MAKEINTRESOURCEW(icon), IMAGE_ICON, size, size, LR_SHARED)) {
            SendMessageW(window_, WM_SETICON, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(image));
        }
    }
}

HWND Win32Toolkit::Create(ControlId id, ControlKind kind, const wchar_t* windowClass, DWORD style,
                          DWORD exStyle, Rect place, const std::wstring& text) {
    if (!window_) return nullptr;
    ++programChanges_;
    HWND control =
        CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style,
                        place.x, place.y, place.width, place.height, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (control) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        // The window was shown before any control existed; its first control takes the focus it holds.
        if (controls_.empty() && GetFocus() == window_) SetFocus(control);
        controls_.push_back({id, control, kind, nullptr, std::nullopt, std::nullopt, nullptr});
    }
    --programChanges_;
    return control;
}

bool Win32Toolkit::CreateButton(ControlId id, Rect place, const std::string& caption) {
    return Create(id, ControlKind::Button, WC_BUTTONW, BS_PUSHBUTTON, 0, place, Wide(caption)) != nullptr;
}

bool Win32Toolkit::CreateLineEdit(ControlId id, Rect place, const std::string& text) {
    return Create(id, ControlKind::LineEdit, WC_EDITW, ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, place,
                  Wide(text)) != nullptr;
}

bool Win32Toolkit::CreateMultiLineBox(ControlId id, Rect place) {
    if (!richEditLibrary_) richEditLibrary_ = LoadSystemLibrary(L"msftedit.dll");
    if (!richEditLibrary_) return false;
    HWND box = Create(id, ControlKind::MultiLineBox, MSFTEDIT_CLASS,
                      ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | ES_NOHIDESEL |
                          WS_VSCROLL | WS_HSCROLL,
                      WS_EX_CLIENTEDGE, place, L"");
    if (!box) return false;
    SendMessageW(box, EM_SETTARGETDEVICE, 0, 1);  // No word wrap: long lines scroll sideways.
    SendMessageW(box, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    SendMessageW(box, EM_SETEVENTMASK, 0, ENM_CHANGE);
    DrawThemedEditBorder(box);
    return true;
}

const Win32Toolkit::ControlEntry* Win32Toolkit::Find(ControlId id) const {
    for (const ControlEntry& entry : controls_) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

Win32Toolkit::ControlEntry* Win32Toolkit::Find(ControlId id) {
    return const_cast<ControlEntry*>(std::as_const(*this).Find(id));
}

Win32Toolkit::ControlEntry* Win32Toolkit::FindWindow(HWND control) {
    for (ControlEntry& entry : controls_) {
        if (entry.window == control) return &entry;
    }
    return nullptr;
}

HWND Win32Toolkit::Control(ControlId id) const {
    const ControlEntry* entry = Find(id);
    return entry ? entry->window : nullptr;
}

void Win32Toolkit::SetText(ControlId id, const std::string& text) {
    HWND control = Control(id);
    if (!control) return;
    ++programChanges_;
    SetWindowTextW(control, Wide(text).c_str());
    --programChanges_;
}

void Win32Toolkit::SetVisible(ControlId id, bool visible) {
    HWND control = Control(id);
    if (!control) return;
    // Buttons that share a place take turns there, and the focus stays with the place.
    if (!visible) focusPlace_.Hiding(PlaceOf(control), GetFocus() == control);
    ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
    // A click still waiting to be taken when a command before it hides its button belongs to nothing the
    // user can see any more: a hidden button raises no event.
    if (!visible && Find(id)->kind == ControlKind::Button) {
        queue_.DropControlEvents(id);
    }
    if (visible && focusPlace_.ShowingTakesFocus(PlaceOf(control))) SetFocus(control);
}

void Win32Toolkit::SetAccessibleName(ControlId id, const std::string& name) {
    ControlEntry* entry = Find(id);
    if (!entry) return;
    if (entry->nameLabel) {
        SetWindowTextW(entry->nameLabel, Wide(name).c_str());
        return;
    }
    // Never shown and no tab stop; it dies with the window, as the controls do.
    entry->nameLabel = CreateWindowExW(0, L"Static", Wide(name).c_str(), WS_CHILD | SS_NOPREFIX, 0, 0, 0, 0,
                                       window_, nullptr, instance_, nullptr);
    if (!entry->nameLabel) return;
    // Just above the control in the stacking order: its previous sibling, where a label is looked for.
    HWND above = GetWindow(entry->window, GW_HWNDPREV);
    SetWindowPos(entry->nameLabel, above ? above : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void Win32Toolkit::SetTooltip(ControlId id, const std::string& text) {
    HWND control = Control(id);
    if (!control) return;
    if (!tooltip_) {
        // One tooltip window for all controls, with no owner, above the topmost main window, shown
        // whether or not the window is active, its text taken literally.
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, nullptr);
        if (!tooltip_) return;
        SetWindowPos(tooltip_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    std::wstring wide = Wide(text);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.uFlags = TTF_IDISHWND;
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.lpszText = wide.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

int Win32Toolkit::LogicalDpiY() {
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

bool Win32Toolkit::SetFont(ControlId id, const FontSpec& spec) {
    ControlEntry* entry = Find(id);
    if (!entry || spec.pixelHeight <= 0) return false;
    // A negative height asks for the character (em) height rather than the cell height.
    HFONT font = CreateFontW(-spec.pixelHeight, 0, 0, 0, spec.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, Wide(spec.face).c_str());
    if (!font) return false;
    // The control uses the font it had until the new one is in place; only then is the old one freed.
    SendMessageW(entry->window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (entry->font) DeleteObject(entry->font);
    entry->font = font;
    return true;
}

void Win32Toolkit::SetTextColour(ControlId id, Rgb colour) {
    ControlEntry* entry = Find(id);
    if (!entry) return;
    entry->textColour = RGB(colour.red, colour.green, colour.blue);
    if (entry->kind == ControlKind::MultiLineBox) {
        // A rich edit box takes its colour from its character format, for the text it holds and to come.
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        format.dwMask = CFM_COLOR;
        format.crTextColor = *entry->textColour;
        ++programChanges_;
        SendMessageW(entry->window, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
        SendMessageW(entry->window, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
        --programChanges_;
    }
    InvalidateRect(entry->window, nullptr, TRUE);
    UpdateWindow(entry->window);
}

void Win32Toolkit::SetBackgroundColour(ControlId id, Rgb colour) {
    ControlEntry* entry = Find(id);
    if (!entry) return;
    HBRUSH brush = CreateSolidBrush(RGB(colour.red, colour.green, colour.blue));
    if (!brush) return;
    if (entry->kind == ControlKind::MultiLineBox) {
        // A rich edit box paints its own background and asks its parent for no brush.
        SendMessageW(entry->window, EM_SETBKGNDCOLOR, 0, RGB(colour.red, colour.green, colour.blue));
    }
    if (entry->backgroundBrush) DeleteObject(entry->backgroundBrush);
    entry->backgroundBrush = brush;
    entry->background = RGB(colour.red, colour.green, colour.blue);
    InvalidateRect(entry->window, nullptr, TRUE);
    UpdateWindow(entry->window);
}

HWND Win32Toolkit::Box(ControlId id) const {
    const ControlEntry* entry = Find(id);
    // A button's or an edit box's window would take the rich edit messages as something else: a cleared
    // caption, a selection of its own.
    return entry && entry->kind == ControlKind::MultiLineBox ? entry->window : nullptr;
}

void Win32Toolkit::InsertLineAtTop(ControlId id, const std::string& text) {
    HWND box = Box(id);
    if (!box) return;
    ++programChanges_;
    CHARRANGE top{0, 0};
    SendMessageW(box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&top));
    const std::wstring line = Wide(text) + L"\r";
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(line.c_str()));
    --programChanges_;
}

void Win32Toolkit::RemoveAllLines(ControlId id) {
    HWND box = Box(id);
    if (!box) return;
    ++programChanges_;
    SetWindowTextW(box, L"");
    --programChanges_;
    // Emptying the list is the one change of the program's own that is reported, like an edit.
    Enqueue({EventKind::ControlEvent, id});
}

std::string Win32Toolkit::ReadWholeText(ControlId id) {
    HWND box = Box(id);
    if (!box) return {};
    GETTEXTLENGTHEX lengthQuery{GTL_DEFAULT | GTL_NUMCHARS, 1200};
    const LRESULT length = SendMessageW(box, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthQuery), 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GETTEXTEX query{static_cast<DWORD>(text.size() * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr, nullptr};
    const LRESULT copied = SendMessageW(box, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&query),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
    // Paragraph marks (CR, or CR LF) and soft line breaks all end a line.
    std::wstring lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            lines.push_back(L'\n');
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else if (text[i] == L'\v') {
            lines.push_back(L'\n');
        } else {
            lines.push_back(text[i]);
        }
    }
    return WholeTextOfLines(Utf8(lines));
}

void Win32Toolkit::PutOnClipboard(const std::string& text) {
    // The memory is made ready before the clipboard is opened: other programs find it busy only for as long
    // as emptying it and handing the text over take.
    const std::wstring wide = Wide(text);
    const SIZE_T bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return;
    }
    std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, static_cast<wchar_t*>(target));
    GlobalUnlock(memory);

    // Another program may hold the clipboard open for a moment, typically while it reads what was just put
    // there (Clear copies twice in quick succession); try again for a short while before giving up.
    bool opened = OpenClipboard(window_);
    for (int retry = 0; !opened && retry < kClipboardRetries; ++retry) {
        Sleep(kClipboardRetryPauseMs);
        opened = OpenClipboard(window_);
    }
    if (!opened) {
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    CloseClipboard();
}

std::vector<HWND> Win32Toolkit::TabStops() const {
    std::vector<HWND> stops;
    for (const ControlEntry& entry : controls_) {
        if (IsWindowVisible(entry.window) && IsWindowEnabled(entry.window) &&
            (GetWindowLongW(entry.window, GWL_STYLE) & WS_TABSTOP)) {
            stops.push_back(entry.window);
        }
    }
    return stops;
}

bool Win32Toolkit::MoveFocusByTab(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
    const bool backwards = GetKeyState(VK_SHIFT) < 0;
    HWND focus = GetFocus();
    // In the editable rich edit box a plain Tab is typed; Shift+Tab still leaves it.
    const ControlEntry* focused = FindWindow(focus);
    if (!backwards && focused && focused->kind == ControlKind::MultiLineBox &&
        !(GetWindowLongW(focus, GWL_STYLE) & ES_READONLY))
        return false;

    const std::vector<HWND> stops = TabStops();
    if (stops.empty()) return true;
    const auto at = std::find(stops.begin(), stops.end(), focus);
    std::size_t next;
    if (at == stops.end()) {
        next = backwards ? stops.size() - 1 : 0;
    } else {
        const std::size_t index = static_cast<std::size_t>(at - stops.begin());
        next = backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
    }
    SetFocus(stops[next]);
    return true;
}

void Win32Toolkit::Dispatch(MSG& message) {
    if (MoveFocusByTab(message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void Win32Toolkit::PumpWaitingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) Dispatch(message);
}

Event Win32Toolkit::WaitForEvent() {
    for (;;) {
        if (const std::optional<Event> event = queue_.Take()) return *event;
        // Not GetMessageW: it handles messages sent by other threads and programs (a close request, the
        // deactivation when the user switches away) inside its wait and returns only for a posted one, so
        // an event that such a message raised would wait for unrelated input. PeekMessageW handles the
        // sent messages too, and the queue is looked at again after each, before the wait goes on.
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return {EventKind::CloseRequest, 0};  // The session ends.
            Dispatch(message);
            continue;
        }
        if (!queue_.Empty()) continue;
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void Win32Toolkit::DestroyMainWindow() {
    if (tooltip_) DestroyWindow(tooltip_);
    tooltip_ = nullptr;
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    ReleaseControls();
    queue_.Clear();
}

void Win32Toolkit::ReleaseControls() {
    for (const ControlEntry& entry : controls_) {
        if (entry.font) DeleteObject(entry.font);
        if (entry.backgroundBrush) DeleteObject(entry.backgroundBrush);
    }
    controls_.clear();
}

LRESULT CALLBACK Win32Toolkit::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || self->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LRESULT Win32Toolkit::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const ControlEntry* entry = lParam ? FindWindow(reinterpret_cast<HWND>(lParam)) : nullptr;
            if (!entry) return 0;
            const ControlId id = entry->id;
            const WORD code = HIWORD(wParam);
            const bool textBox = entry->kind != ControlKind::Button;
            if (code == BN_CLICKED && !textBox) {
                Enqueue({EventKind::ControlEvent, id});
            } else if (textBox && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
                Enqueue({EventKind::ControlEvent, id});
            } else if (textBox && code == EN_CHANGE && programChanges_ == 0) {
                Enqueue({EventKind::ControlEvent, id});
            }
            return 0;
        }
        case WM_CTLCOLOREDIT:
            if (const ControlEntry* entry = FindWindow(reinterpret_cast<HWND>(lParam));
                entry && (entry->textColour || entry->backgroundBrush)) {
                auto dc = reinterpret_cast<HDC>(wParam);
                if (entry->textColour) SetTextColor(dc, *entry->textColour);
                SetBkColor(dc, entry->background.value_or(GetSysColor(COLOR_WINDOW)));
                SetBkMode(dc, OPAQUE);
                return reinterpret_cast<LRESULT>(entry->backgroundBrush ? entry->backgroundBrush
                                                                        : GetSysColorBrush(COLOR_WINDOW));
            }
            break;
        case WM_GETMINMAXINFO: {
            // The system keeps a window within a little more than the screen unless told otherwise; this
            // one keeps its whole outer size, so that its client area is whole on any screen, and what
            // does not fit lies beyond the screen's right or bottom edge.
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            DefWindowProcW(window_, message, wParam, lParam);
            limits->ptMaxTrackSize.x = std::max(limits->ptMaxTrackSize.x, outerSize_.cx);
            limits->ptMaxTrackSize.y = std::max(limits->ptMaxTrackSize.y, outerSize_.cy);
            return 0;
        }
        case WM_CLOSE:
            // Only reported: the window stays until the end of the program removes it.
            Enqueue({EventKind::CloseRequest, 0});
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                focusWhileInactive_ = IsChild(window_, focus) ? focus : nullptr;
            } else {
                // Give the remembered control its focus back. With none remembered (the first activation,
                // or the focused button was hidden meanwhile) the first control that Tab would reach takes
                // it: never a hidden one, which Space would then press unseen.
                const std::vector<HWND> stops = TabStops();
                HWND focus = focusWhileInactive_;
                if (focus && std::find(stops.begin(), stops.end(), focus) == stops.end()) focus = nullptr;
                if (!focus && !stops.empty()) focus = stops.front();
                if (focus) {
                    SetFocus(focus);
                    return 0;
                }
            }
            break;
        case kHandOverMessage:
            handOver_.TakePending();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace davlo
