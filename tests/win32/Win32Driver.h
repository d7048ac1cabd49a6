#pragma once

// The user and the window system for the Win32 binding's tests: it builds the window as the program
// builds it, on the real controls in this very process under Wine or Windows, clicks and types through
// the system's input queue, and reads back what the controls show. It is the driver that the contract
// suite asks for (tests/contract), with the waits and pumps the binding's own tests share.

// windows.h comes first: the common-control headers need its types.
#include <windows.h>
// clang-format off
#include <commctrl.h>
#include <richedit.h>
// clang-format on
#include <gtest/gtest.h>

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
#include <vector>

#include "app/MainWindow.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32Toolkit.h"
#include "stopwatch/Controls.h"
#include "tests/contract/ToolkitContract.h"

namespace davlo::testing {

using contract::Key;

inline std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

inline std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

inline RECT ClientPlace(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// How long a wait that should end at once may take before the test calls it hung: generous, for a loaded
// machine; a passing test never waits for it.
constexpr auto kHangBound = std::chrono::seconds(20);

struct GuardedEvent {
    Event event;
    bool hung = false;  // The watchdog had to end the wait.
};

// Runs one WaitForEvent on this thread under a watchdog. A wait that does not return within the bound is
// ended by a quit message, so a lost wake-up fails the test instead of hanging it.
inline GuardedEvent WaitWithWatchdog(Win32Toolkit& toolkit) {
    const DWORD uiThread = GetCurrentThreadId();
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    std::atomic<bool> hung{false};
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!returned.wait_for(lock, kHangBound, [&] { return done; })) {
            hung = true;
            PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
        }
    });
    const Event event = toolkit.WaitForEvent();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
    MSG stray;
    while (PeekMessageW(&stray, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    return {event, hung.load()};
}

// Dispatches messages until the condition holds; false when it does not within the bound.
inline bool PumpUntil(Win32Toolkit& toolkit, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kHangBound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        toolkit.PumpWaitingMessages();
        MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return true;
}

// Sends key strokes as a keyboard does, through the system's input queue.
inline bool SendKeys(std::initializer_list<std::pair<WORD, bool>> strokes) {
    std::vector<INPUT> inputs;
    for (const auto& [key, up] : strokes) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        // The arrow and page keys of the separate block, as a keyboard sends them.
        const bool extended = key != VK_TAB && key != VK_SHIFT && key != VK_SPACE;
        input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
        inputs.push_back(input);
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// Plays the user on the real Win32 controls, built as the program builds them, in this very process
// under Wine or Windows.
class Win32Driver {
  public:
    Win32Driver() {
        EXPECT_TRUE(BuildMainWindow(toolkit));
        window = toolkit.Window();
        Drain();
    }

    Toolkit& Kit() { return toolkit; }
    std::vector<Event> Drain() {
        toolkit.PumpWaitingMessages();
        std::vector<Event> events;
        while (toolkit.QueuedEvents() > 0) events.push_back(toolkit.WaitForEvent());
        return events;
    }
    std::optional<Event> NextEvent() {
        const GuardedEvent taken = WaitWithWatchdog(toolkit);
        if (taken.hung) return std::nullopt;
        return taken.event;
    }
    void Click(ControlId id) { SendMessageW(W(id), BM_CLICK, 0, 0); }
    // Both clicks wait in the input queue before the first is taken, as when the program is busy.
    void ClickTwice(ControlId id) {
        EXPECT_TRUE(MakeActive());
        const RECT place = ClientPlace(W(id));
        POINT centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
        ClientToScreen(window, &centre);
        SetCursorPos(centre.x, centre.y);
        INPUT clicks[4] = {};
        const DWORD flags[4] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN,
                                MOUSEEVENTF_LEFTUP};
        for (int i = 0; i < 4; ++i) {
            clicks[i].type = INPUT_MOUSE;
            clicks[i].mi.dwFlags = flags[i];
        }
        EXPECT_EQ(SendInput(4, clicks, sizeof(INPUT)), 4u);
    }
    void Focus(ControlId id) { SetFocus(W(id)); }
    std::optional<ControlId> Focused() {
        HWND focus = GetFocus();
        if (!focus || !IsChild(window, focus)) return std::nullopt;
        return GetDlgCtrlID(focus);
    }
    void Press(Key key) {
        static const std::map<Key, WORD> keys = {
            {Key::Tab, VK_TAB},     {Key::ShiftTab, VK_TAB}, {Key::Space, VK_SPACE},   {Key::Left, VK_LEFT},
            {Key::Right, VK_RIGHT}, {Key::Up, VK_UP},        {Key::Down, VK_DOWN},     {Key::Home, VK_HOME},
            {Key::End, VK_END},     {Key::PageUp, VK_PRIOR}, {Key::PageDown, VK_NEXT},
        };
        if (!active_) active_ = MakeActive();
        EXPECT_TRUE(active_);
        const WORD vk = keys.at(key);
        if (key == Key::ShiftTab) {
            EXPECT_TRUE(SendKeys({{VK_SHIFT, false}, {vk, false}, {vk, true}, {VK_SHIFT, true}}));
        } else {
            EXPECT_TRUE(SendKeys({{vk, false}, {vk, true}}));
        }
        toolkit.PumpWaitingMessages();
    }
    void RequestClose() { SendMessageW(window, WM_CLOSE, 0, 0); }
    bool WindowShown() { return IsWindow(window) && IsWindowVisible(window); }
    std::string ShownText(ControlId id) { return Utf8(TextOf(W(id))); }
    std::optional<std::string> ClipboardText() {
        std::optional<std::string> text;
        if (OpenClipboard(window)) {
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                text = Utf8(static_cast<const wchar_t*>(GlobalLock(data)));
                GlobalUnlock(data);
            }
            CloseClipboard();
        }
        return text;
    }
    int ListCaret(ControlId id) {
        CHARRANGE caret{};
        SendMessageW(W(id), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
        return caret.cpMin;
    }

    HWND W(ControlId id) { return GetDlgItem(window, id); }
    bool IsActive() { return GetForegroundWindow() == window && GetActiveWindow() == window; }
    // Activates the window and waits until it stays active: the window manager may still be carrying out
    // an earlier switch to another window, which Wine then follows, so ask again until none is left.
    bool MakeActive() {
        int activeChecks = 0;
        return PumpUntil(toolkit, [&] {
            if (IsActive()) return ++activeChecks >= kSettledChecks;
            activeChecks = 0;
            SetForegroundWindow(window);
            return false;
        });
    }
    static constexpr int kSettledChecks = 10;

    Win32Toolkit toolkit{GetModuleHandleW(nullptr)};
    HWND window = nullptr;

  private:
    bool active_ = false;
};

}  // namespace davlo::testing
