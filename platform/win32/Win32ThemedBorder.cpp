#include "platform/win32/Win32ThemedBorder.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vsstyle.h>

namespace davlo {
namespace {

constexpr UINT_PTR kSubclassId = 1;
constexpr wchar_t kThemeClass[] = L"Edit";

// What the system's edit box draws its border with, and in which states, so that both look alike.
constexpr int kBorderPart = EP_EDITTEXT;

int BorderState(HWND box) {
    const LONG style = GetWindowLongW(box, GWL_STYLE);
    if (style & WS_DISABLED) return ETS_DISABLED;
    if (style & ES_READONLY) return ETS_READONLY;
    if (GetFocus() == box) return ETS_FOCUSED;
    return ETS_NORMAL;
}

// Draws the border into the client edge and has the box draw the rest of its frame (its scroll bars)
// inside it, so that the classic edge is not painted over the themed one.
void PaintFrame(HWND box, HTHEME theme, HRGN update) {
    RECT outer{};
    GetWindowRect(box, &outer);
    const int edgeX = GetSystemMetrics(SM_CXEDGE);
    const int edgeY = GetSystemMetrics(SM_CYEDGE);
    // In screen coordinates, as the region the system passes with WM_NCPAINT; 1 there stands for all.
    HRGN inside =
        CreateRectRgn(outer.left + edgeX, outer.top + edgeY, outer.right - edgeX, outer.bottom - edgeY);
    if (inside && update && update != reinterpret_cast<HRGN>(1)) CombineRgn(inside, inside, update, RGN_AND);

    if (HDC dc = GetWindowDC(box)) {
        RECT whole{0, 0, outer.right - outer.left, outer.bottom - outer.top};
        ExcludeClipRect(dc, edgeX, edgeY, whole.right - edgeX, whole.bottom - edgeY);
        const int state = BorderState(box);
        if (IsThemeBackgroundPartiallyTransparent(theme, kBorderPart, state))
            DrawThemeParentBackground(box, dc, &whole);
        DrawThemeBackground(theme, dc, kBorderPart, state, &whole, nullptr);
        ReleaseDC(box, dc);
    }
    DefSubclassProc(box, WM_NCPAINT, reinterpret_cast<WPARAM>(inside ? inside : update), 0);
    if (inside) DeleteObject(inside);
}

LRESULT CALLBACK BorderProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    switch (message) {
        case WM_NCPAINT:
            // With no visual style active the box draws its own classic edge.
            if (HTHEME theme = GetWindowTheme(box)) {
                PaintFrame(box, theme, reinterpret_cast<HRGN>(wParam));
                return 0;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
        case EM_SETREADONLY: {
            // These change the border's state, which the box does not know it has to draw again.
            const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
            if (GetWindowTheme(box)) RedrawWindow(box, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
            return result;
        }
        case WM_THEMECHANGED:
            CloseThemeData(GetWindowTheme(box));
            OpenThemeData(box, kThemeClass);
            RedrawWindow(box, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
            break;
        case WM_NCDESTROY:
            CloseThemeData(GetWindowTheme(box));
            RemoveWindowSubclass(box, &BorderProc, kSubclassId);
            break;
        default:
            break;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace

bool DrawThemedEditBorder(HWND box) {
    if (!SetWindowSubclass(box, &BorderProc, kSubclassId, 0)) return false;
    // Null while no visual style is active; WM_THEMECHANGED opens it when one becomes active.
    OpenThemeData(box, kThemeClass);
    RedrawWindow(box, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    return true;
}

}  // namespace davlo
