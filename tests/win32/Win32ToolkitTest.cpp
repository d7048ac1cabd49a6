// windows.h comes first: the common-control headers need its types.
#include <windows.h>
// clang-format off
#include <commctrl.h>
// The accessibility GUIDs, defined in this file: asked for by the import library's, Wine answers that it
// has no such interface.
#include <initguid.h>
#include <oleacc.h>
#include <richedit.h>
// clang-format on
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/MainWindow.h"
#include "platform/win32/Win32SystemLibrary.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32Threads.h"
#include "platform/win32/Win32Toolkit.h"
#include "stopwatch/Controls.h"
#include "tests/contract/ToolkitContract.h"
#include "tests/win32/Win32Driver.h"

namespace davlo {
namespace {

using namespace contract;  // The contract suite's names, which its macros spell unqualified.
using namespace testing;   // The driver and its helpers.

// A top-level window of another thread, which has an input queue of its own as another program has:
// activating it deactivates the stopwatch's window through messages sent from that thread.
class OtherProgram {
  public:
    OtherProgram() : thread_([this] { Run(); }) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return window_ != nullptr; });
    }
    ~OtherProgram() {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    HWND Window() const { return window_; }
    // Has the other thread show its window and bring it to the foreground, as a user switching to it.
    void Activate() { PostThreadMessageW(threadId_, kActivate, 0, 0); }

  private:
    static constexpr UINT kActivate = WM_APP + 20;

    void Run() {
        HWND window = CreateWindowExW(0, L"Static", L"another program", WS_OVERLAPPEDWINDOW, 20, 20, 240, 120,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        {
            std::lock_guard lock(mutex_);
            threadId_ = GetCurrentThreadId();
            window_ = window;
        }
        ready_.notify_all();
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message == kActivate && !message.hwnd) {
                ShowWindow(window, SW_SHOW);
                SetForegroundWindow(window);
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        DestroyWindow(window);
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
    std::thread thread_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, ToolkitContract, Win32Driver);

// What only the Win32 binding does, on the same controls.
class Win32ToolkitTest : public ::testing::Test {
  protected:
    std::vector<Event> Drain() { return driver.Drain(); }
    std::vector<ControlId> DrainIds() { return DrainControlIds(driver); }
    HWND W(ControlId id) { return driver.W(id); }
    void ShowRunningLayout() { commands.Do(kStartButton); }
    bool MakeActive() { return driver.MakeActive(); }

    Win32Driver driver;
    Win32Toolkit& toolkit = driver.toolkit;
    HWND window = driver.window;
    Commands commands{toolkit};
};

// The file that a library was loaded from, or "(not loaded)".
std::wstring LoadedFrom(HMODULE library) {
    wchar_t path[MAX_PATH] = {};
    if (!library || GetModuleFileNameW(library, path, MAX_PATH) == 0) return L"(not loaded)";
    return path;
}

// Whether the path lies in the system folder.
bool InSystemFolder(const std::wstring& path) {
    wchar_t system[MAX_PATH] = {};
    if (GetSystemDirectoryW(system, MAX_PATH) == 0) return false;
    const std::wstring folder = std::wstring(system) + L"\\";
    return _wcsnicmp(path.c_str(), folder.c_str(), folder.size()) == 0;
}

// What a screen reader asks the system for: the name of the control's client object.
std::wstring AccessibleName(HWND control) {
    // A screen reader asks from a thread of its own with COM started; this one asks from the window's.
    static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)com;
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&object)))) {
        return L"(no accessible object)";
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring result = SUCCEEDED(object->get_accName(self, &name)) && name ? name : L"";
    SysFreeString(name);
    object->Release();
    return result;
}

// The accessibility layer names an edit box by the static text just before it. Wine's follows that for
// the edit box only, so the rich edit box is checked by its label.
TEST_F(Win32ToolkitTest, ScreenReadersGetTheNamesTheProgramGave) {
    toolkit.SetText(kTimeDisplay, "00:00:01.25");
    EXPECT_EQ(AccessibleName(W(kTimeDisplay)), L"Elapsed time") << "the name, not the text shown";
    EXPECT_EQ(AccessibleName(W(kStartButton)), L"Start") << "a button by its caption";
    auto label = [this](ControlId id) {
        HWND before = GetWindow(W(id), GW_HWNDPREV);
        EXPECT_EQ(ClassOf(before), L"Static") << id;
        EXPECT_FALSE(IsWindowVisible(before)) << id;
        EXPECT_EQ(GetWindowLongW(before, GWL_STYLE) & WS_TABSTOP, 0) << id;
        return TextOf(before);
    };
    EXPECT_EQ(label(kLapList), L"Lap times");
    toolkit.SetAccessibleName(kTimeDisplay, "Running time");
    toolkit.SetAccessibleName(kLapList, "Recorded times");
    EXPECT_EQ(AccessibleName(W(kTimeDisplay)), L"Running time") << "the last name given wins";
    EXPECT_EQ(label(kLapList), L"Recorded times");
    EXPECT_TRUE(DrainIds().empty());
}

// The width of an icon's image in pixels; 0 where it has none.
int IconWidth(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP image{};
    const int width =
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(image), &image) ? image.bmWidth : 0;
    for (HBITMAP bitmap : {info.hbmColor, info.hbmMask}) {
        if (bitmap) DeleteObject(bitmap);
    }
    return width;
}

TEST_F(Win32ToolkitTest, WindowHasAFixedCaptionWithOnlyACloseBoxAndStaysOnTop) {
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_FALSE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_EQ(TextOf(window), L"DAVLO StopWatch");

    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 180);
    EXPECT_EQ(client.bottom - client.top, 180);
    RECT outer{};
    GetWindowRect(window, &outer);
    RECT expected{0, 0, 180, 180};
    AdjustWindowRectEx(&expected, static_cast<DWORD>(style), FALSE, 0);
    EXPECT_EQ(outer.right - outer.left, expected.right - expected.left);
    const int width = outer.right - outer.left;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    EXPECT_EQ(outer.left, (screenWidth - std::min(width, screenWidth)) / 2);
    EXPECT_TRUE(IsWindowVisible(window));
    // Each icon at the size the system draws it at, so that neither is scaled from the other's image.
    for (const auto& [kind, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        SCOPED_TRACE(kind == ICON_BIG ? "big icon" : "small icon");
        const LRESULT icon = SendMessageW(window, WM_GETICON, static_cast<WPARAM>(kind), 0);
        ASSERT_NE(icon, 0);
        EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(icon)), GetSystemMetrics(metric));
        toolkit.SetWindowIcon(99);  // No such icon in the program file: the window keeps the one it has.
        EXPECT_EQ(SendMessageW(window, WM_GETICON, static_cast<WPARAM>(kind), 0), icon);
    }
}

// The controls the build asked for, as the system made them: the table is the build's own.
TEST_F(Win32ToolkitTest, ControlsAreWhatTheBuildAskedFor) {
    const std::map<ControlKind, const wchar_t*> classes = {{ControlKind::Button, L"Button"},
                                                           {ControlKind::LineEdit, L"Edit"},
                                                           {ControlKind::MultiLineBox, L"RICHEDIT50W"}};
    HWND previous = nullptr;
    for (const ControlRow& row : MainWindowControls()) {
        HWND control = W(row.id);
        ASSERT_NE(control, nullptr) << row.id;
        EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), classes.at(row.kind)), 0) << row.id;
        const RECT place = ClientPlace(control);
        EXPECT_EQ(place.left, row.place.x) << row.id;
        EXPECT_EQ(place.top, row.place.y) << row.id;
        EXPECT_EQ(place.right, row.place.x + row.place.width) << row.id;
        EXPECT_EQ(place.bottom, row.place.y + row.place.height) << row.id;
        EXPECT_EQ(TextOf(control), Wide(row.text)) << row.id;
        EXPECT_EQ(IsWindowVisible(control) != FALSE, row.shownAtStart) << row.id;
        EXPECT_TRUE(GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) << row.id;
        if (previous) {
            // The next control in the stacking order, past a name's label, which is no tab stop.
            HWND next = GetWindow(previous, GW_HWNDNEXT);
            while (next && GetDlgCtrlID(next) == 0) next = GetWindow(next, GW_HWNDNEXT);
            EXPECT_EQ(next, control) << "creation order, " << row.id;
        }
        previous = control;
    }
    const LONG listStyle = GetWindowLongW(W(kLapList), GWL_STYLE);
    EXPECT_TRUE(listStyle & ES_MULTILINE);
    EXPECT_FALSE(listStyle & ES_READONLY);
    EXPECT_TRUE(listStyle & ES_WANTRETURN);
}

TEST_F(Win32ToolkitTest, CommonControlsSixAreActive) {
    // Wine's comctl32 reports version 5 even with 6.0 active; a 6.0-only button message tells.
    SIZE ideal{};
    EXPECT_TRUE(SendMessageW(W(kStartButton), BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
}

TEST_F(Win32ToolkitTest, FontsAndColours) {
    const auto stock = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (ControlId id : {kStartButton, kStopButton, kLapButton, kExitButton, kClearButton}) {
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(W(id), WM_GETFONT, 0, 0)), stock) << id;
    }
    // The rich edit box answers for its character format rather than a font handle.
    LOGFONTW stockFont{};
    GetObjectW(stock, sizeof stockFont, &stockFont);
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    SendMessageW(W(kLapList), EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(std::wstring(format.szFaceName), std::wstring(stockFont.lfFaceName));
    LOGFONTW font{};
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(W(kTimeDisplay), WM_GETFONT, 0, 0)),
                           sizeof font, &font));
    EXPECT_EQ(font.lfHeight, -DisplayFontPixelHeight(toolkit.LogicalDpiY()));
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"Arial");
    EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);

    HDC dc = GetDC(W(kTimeDisplay));
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(W(kTimeDisplay))));
    EXPECT_EQ(GetTextColor(dc), RGB(29, 223, 4));
    EXPECT_EQ(GetBkColor(dc), RGB(0, 0, 0));
    LOGBRUSH fill{};
    ASSERT_TRUE(GetObjectW(brush, sizeof fill, &fill));
    EXPECT_EQ(fill.lbColor, RGB(0, 0, 0));
    ReleaseDC(W(kTimeDisplay), dc);
}

TEST_F(Win32ToolkitTest, EachControlKeepsItsOwnFontAndColours) {
    // A font and a colour for other controls leave the display's alone, and the display's font lives on.
    ASSERT_TRUE(toolkit.SetFont(kExitButton, FontSpec{"Arial", 11, 400, ""}));
    ASSERT_TRUE(toolkit.SetFont(kStartButton, FontSpec{"Arial", 12, 400, ""}));
    toolkit.SetTextColour(kLapList, Rgb{200, 0, 0});
    toolkit.SetBackgroundColour(kLapList, Rgb{255, 255, 0});
    const struct {
        ControlId id;
        LONG height;
    } fonts[] = {{kTimeDisplay, -DisplayFontPixelHeight(toolkit.LogicalDpiY())},
                 {kExitButton, -11},
                 {kStartButton, -12}};
    for (const auto& row : fonts) {
        LOGFONTW font{};
        ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(W(row.id), WM_GETFONT, 0, 0)),
                               sizeof font, &font))
            << "the font of control " << row.id << " was freed while in use";
        EXPECT_EQ(font.lfHeight, row.height) << row.id;
    }
    HDC dc = GetDC(W(kTimeDisplay));
    SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(W(kTimeDisplay)));
    EXPECT_EQ(GetTextColor(dc), RGB(29, 223, 4));
    EXPECT_EQ(GetBkColor(dc), RGB(0, 0, 0));
    ReleaseDC(W(kTimeDisplay), dc);
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    SendMessageW(W(kLapList), EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.crTextColor, RGB(200, 0, 0));
    EXPECT_TRUE(Drain().empty()) << "colours are the program's own change";
}

TEST_F(Win32ToolkitTest, LibrariesLoadedByNameComeFromTheSystemFolder) {
    // The rich edit library is loaded by the box, the multimedia timer library when the resolution is
    // raised; neither is imported, so neither could be found beside the program.
    Win32Threads().RaiseTimerResolution();
    for (const wchar_t* name : {L"msftedit.dll", L"winmm.dll"}) {
        HMODULE library = GetModuleHandleW(name);
        ASSERT_NE(library, nullptr) << "not loaded";
        const std::wstring path = LoadedFrom(library);
        EXPECT_TRUE(InSystemFolder(path)) << Utf8(path);
    }
}

// The probe library lies beside this test only: an ordinary search by name finds it there, the system
// folder's does not.
TEST(Win32SystemLibrary, ALibraryBesideTheProgramIsNeverLoadedByName) {
    constexpr const wchar_t* kProbe = L"davlo_probe.dll";
    ASSERT_EQ(GetModuleHandleW(kProbe), nullptr);
    EXPECT_EQ(LoadSystemLibrary(kProbe), nullptr);
    EXPECT_EQ(GetModuleHandleW(kProbe), nullptr);
    HMODULE found = LoadLibraryW(kProbe);
    EXPECT_NE(found, nullptr) << "the probe is not beside the test: this test would show nothing";
    if (found) FreeLibrary(found);

    HMODULE system = LoadSystemLibrary(L"winmm.dll");
    ASSERT_NE(system, nullptr);
    const std::wstring path = LoadedFrom(system);
    EXPECT_TRUE(InSystemFolder(path)) << Utf8(path);
}

TEST_F(Win32ToolkitTest, OneTooltipWindowWithOneToolPerControlLastTextWins) {
    HWND tips = toolkit.TooltipWindow();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(_wcsicmp(ClassOf(tips).c_str(), TOOLTIPS_CLASSW), 0);
    EXPECT_TRUE(GetWindowLongW(tips, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindowLongW(tips, GWL_STYLE) & (TTS_NOPREFIX | TTS_ALWAYSTIP), TTS_NOPREFIX | TTS_ALWAYSTIP);
    EXPECT_EQ(GetWindow(tips, GW_OWNER), nullptr);
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 7);

    auto tip = [&](ControlId id) {
        wchar_t text[256] = {};
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = window;
        tool.uId = reinterpret_cast<UINT_PTR>(W(id));
        tool.lpszText = text;
        SendMessageW(tips, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
        return std::wstring(text);
    };
    EXPECT_EQ(tip(kStartButton), L"Start Stop Watch");
    EXPECT_EQ(tip(kClearButton), L"Clear time/lap times");
    EXPECT_EQ(tip(kLapList), L"Click for copy lap times to clip board");
    EXPECT_EQ(tip(kTimeDisplay).rfind(L"DAVLO Quintabel 1.0.0 from ", 0), 0u);

    toolkit.SetTooltip(kExitButton, "Exit this App and copy time/lap times");
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 7);
    EXPECT_EQ(tip(kExitButton), L"Exit this App and copy time/lap times");
}

TEST_F(Win32ToolkitTest, ButtonsReportClicksAndTextBoxesFocusAndEdits) {
    SendMessageW(W(kStartButton), BM_CLICK, 0, 0);
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kStartButton}));

    SetFocus(W(kTimeDisplay));
    SetFocus(W(kLapList));
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kTimeDisplay, kTimeDisplay, kLapList}));
    SendMessageW(W(kLapList), WM_CHAR, L'a', 0);
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kLapList}));
    SendMessageW(W(kLapList), EM_UNDO, 0, 0);
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kLapList})) << "undo is a change of the content";
    SetFocus(W(kStartButton));
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kLapList}));
}

TEST_F(Win32ToolkitTest, TypedTextReadsBackWithEveryLineEndedInCrLf) {
    for (wchar_t typed : std::wstring(L"abc\t\u00e9\u00a0\u20ac"))
        SendMessageW(W(kLapList), WM_CHAR, typed, 0);
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "abc\t\xC3\xA9\xC2\xA0\xE2\x82\xAC\r\n");
}

TEST_F(Win32ToolkitTest, CloseSentByAnotherThreadEndsTheWaitAtOnce) {
    // Sent, not posted, as another program's close request comes: it is handled inside the wait.
    std::thread sender([this] { SendMessageW(window, WM_CLOSE, 0, 0); });
    const GuardedEvent taken = WaitWithWatchdog(toolkit);
    sender.join();
    EXPECT_FALSE(taken.hung) << "the close request waited for unrelated input";
    EXPECT_EQ(taken.event.kind, EventKind::CloseRequest);
}

TEST_F(Win32ToolkitTest, SwitchingToAnotherProgramReportsTheListsFocusLossAtOnce) {
    ASSERT_TRUE(MakeActive());
    SetFocus(W(kLapList));
    Drain();
    ASSERT_EQ(GetFocus(), W(kLapList));

    OtherProgram other;
    other.Activate();
    const GuardedEvent taken = WaitWithWatchdog(toolkit);
    EXPECT_FALSE(taken.hung) << "the focus loss waited for unrelated input";
    EXPECT_EQ(taken.event.kind, EventKind::ControlEvent);
    EXPECT_EQ(taken.event.id, kLapList);
    EXPECT_NE(GetForegroundWindow(), window);
}

TEST_F(Win32ToolkitTest, ReactivationWithNothingRememberedFocusesTheFirstVisibleControl) {
    ASSERT_TRUE(MakeActive());
    // Exit has the focus when Start is clicked: Start's own steps hide it with nothing shown after it in its
    // place, so the window itself holds the focus when the user switches away.
    SetFocus(W(kExitButton));
    ShowRunningLayout();
    Drain();
    ASSERT_FALSE(IsChild(window, GetFocus()));

    {
        OtherProgram other;
        other.Activate();
        ASSERT_TRUE(PumpUntil(toolkit, [this] { return GetActiveWindow() != window; }));
        ASSERT_TRUE(MakeActive());
    }
    EXPECT_EQ(GetFocus(), W(kStopButton)) << "the first visible tab stop, not the hidden Start";
    EXPECT_TRUE(Drain().empty());
}

TEST_F(Win32ToolkitTest, ReactivationGivesTheRememberedControlItsFocusBack) {
    ASSERT_TRUE(MakeActive());
    SetFocus(W(kLapList));
    Drain();
    {
        OtherProgram other;
        other.Activate();
        ASSERT_TRUE(PumpUntil(toolkit, [this] { return GetActiveWindow() != window; }));
        ASSERT_TRUE(MakeActive());
    }
    EXPECT_EQ(GetFocus(), W(kLapList));
    // Lost, then regained; a window manager that is slow to follow may have the switch happen twice.
    const std::vector<ControlId> events = DrainIds();
    EXPECT_GE(events.size(), 2u);
    EXPECT_EQ(std::count(events.begin(), events.end(), kLapList), static_cast<long>(events.size()));
}

TEST_F(Win32ToolkitTest, AClickOfAButtonHiddenBeforeItIsTakenRaisesNothing) {
    SendMessageW(W(kStartButton), BM_CLICK, 0, 0);
    ShowRunningLayout();
    EXPECT_TRUE(Drain().empty());
}

TEST_F(Win32ToolkitTest, ABusyClipboardIsTriedAgainBriefly) {
    auto read = [this] {
        std::wstring text = L"<none>";
        if (OpenClipboard(window)) {
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                text = static_cast<const wchar_t*>(GlobalLock(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
        }
        return text;
    };
    // Another thread holds the clipboard open, for a moment or for longer than the copy tries.
    struct Holder {
        std::mutex mutex;
        std::condition_variable changed;
        bool opened = false;
        bool release = false;
        std::thread thread;
        explicit Holder(std::chrono::milliseconds hold) {
            thread = std::thread([this, hold] {
                const bool got = OpenClipboard(nullptr);
                {
                    std::lock_guard lock(mutex);
                    opened = true;
                }
                changed.notify_all();
                std::unique_lock lock(mutex);
                changed.wait_for(lock, hold, [this] { return release; });
                if (got) CloseClipboard();
            });
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return opened; });
        }
        void Release() {
            {
                std::lock_guard lock(mutex);
                release = true;
            }
            changed.notify_all();
            thread.join();
        }
    };

    toolkit.PutOnClipboard("00:00:02.00\r\n");
    {
        Holder holder(std::chrono::milliseconds(50));
        toolkit.PutOnClipboard("");  // What Clear's list event copies.
        holder.Release();
    }
    EXPECT_EQ(read(), L"") << "the copy gave up on a clipboard that was busy for 50 ms";

    toolkit.PutOnClipboard("00:00:03.00\r\n");
    {
        Holder holder(std::chrono::hours(1));
        toolkit.PutOnClipboard("");  // Returns: a clipboard held for good is given up silently.
        holder.Release();
    }
    EXPECT_EQ(read(), L"00:00:03.00\r\n");
}

}  // namespace
}  // namespace davlo
