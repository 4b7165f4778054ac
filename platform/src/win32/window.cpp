// Window classes and the one window: RegisterClassA, CreateWindowExA, ShowWindow,
// UpdateWindow, DestroyWindow, IsWindow, DefWindowProcA, and what the host reports about
// the window (close button, mouse over it, display memory lost). One top-level window at a
// time, because the host has one; classes are kept in a small fixed table.
#include <cstring>

#include "ddraw/lost.h"
#include "demo/hooks.h"
#include "host.h"
#include "trace.h"
#include "win32.h"

namespace tublo::win32 {
namespace {

constexpr int kMaxClasses = 8;
constexpr int kMaxClassName = 64;
constexpr ATOM kFirstAtom = 0xC000;  // where Windows numbers registered classes from
constexpr LPARAM kClientMouseMove = (static_cast<LPARAM>(WM_MOUSEMOVE) << 16) | 1;  // HTCLIENT

struct WindowClass {
    bool used = false;
    char name[kMaxClassName] = {};
    WNDCLASSA wc = {};
};

struct Window {
    HWND handle = nullptr;
    WNDPROC proc = nullptr;
    int cls = -1;
    bool visible = false;
    bool destroying = false;
};

// The layout of CREATESTRUCTA, which WM_CREATE points lParam at.
struct CreateStruct {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

WindowClass g_classes[kMaxClasses];
Window g_window;
// Never reset: a handle of a destroyed window stays invalid for the rest of the run.
uintptr_t g_next_serial = 1;

int find_class(LPCSTR name) {
    if (!name) return -1;
    for (int i = 0; i < kMaxClasses; ++i) {
        if (!g_classes[i].used) continue;
        if (IS_INTRESOURCE(name) ? static_cast<WORD>(reinterpret_cast<uintptr_t>(name)) == kFirstAtom + i
                                 : same_name(g_classes[i].name, name))
            return i;
    }
    return -1;
}

Window* find_window(HWND hwnd) { return hwnd && g_window.handle == hwnd ? &g_window : nullptr; }

void on_close_requested() {
    if (g_window.handle) PostMessageA(g_window.handle, WM_CLOSE, 0, 0);
}

// Windows sends WM_SETCURSOR whenever the pointer moves over a window; a procedure that
// does not claim it (returns FALSE) gets the default handling, which shows the class cursor.
void on_mouse_moved() {
    Window* w = find_window(g_window.handle);
    if (!w || w->destroying) return;
    HWND hwnd = w->handle;
    WPARAM self = reinterpret_cast<WPARAM>(hwnd);
    if (!w->proc(hwnd, WM_SETCURSOR, self, kClientMouseMove) && find_window(hwnd))
        DefWindowProcA(hwnd, WM_SETCURSOR, self, kClientMouseMove);
}

void on_surfaces_lost() {
    if (tublo::demo::host_surfaces_lost()) tublo::ddraw::mark_all_surfaces_lost();
}

}  // namespace

void close_window() { on_close_requested(); }

void reset_windows() {
    for (WindowClass& c : g_classes) c = WindowClass{};
    g_window = Window{};
}

}  // namespace tublo::win32

using namespace tublo::win32;

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) return 0;
    if (std::strlen(wc->lpszClassName) >= kMaxClassName) return 0;
    if (find_class(wc->lpszClassName) >= 0) return 0;  // ERROR_CLASS_ALREADY_EXISTS
    for (int i = 0; i < kMaxClasses; ++i) {
        WindowClass& c = g_classes[i];
        if (c.used) continue;
        c.used = true;
        std::strcpy(c.name, wc->lpszClassName);
        c.wc = *wc;
        c.wc.lpszClassName = c.name;
        c.wc.lpszMenuName = nullptr;  // menus are not supported; the pointer would dangle
        return static_cast<ATOM>(kFirstAtom + i);
    }
    say_unsupported("RegisterClassA: more than 8 window classes");
    return 0;
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                            int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
    int cls = find_class(lpClassName);
    if (cls < 0) return nullptr;  // ERROR_CANNOT_FIND_WND_CLASS
    if (tublo::injected_failure(tublo::Fault::CreateWindowExA)) return nullptr;
    if (hWndParent) {
        say_unsupported("CreateWindowExA: child and owned windows");
        return nullptr;
    }
    if (g_window.handle) {
        say_unsupported("CreateWindowExA: a second window");
        return nullptr;
    }

    const WNDCLASSA& wc = g_classes[cls].wc;
    host::Events events = {on_close_requested, on_mouse_moved, on_surfaces_lost};
    host::set_events(events);
    if (!host::create_window(lpWindowName ? lpWindowName : "", icon_image(wc.hIcon))) return nullptr;

    g_window.handle = reinterpret_cast<HWND>(0x00100000 + 0x10 * g_next_serial++);
    g_window.proc = wc.lpfnWndProc;
    g_window.cls = cls;
    g_window.visible = (dwStyle & WS_VISIBLE) != 0;
    HWND hwnd = g_window.handle;

    CreateStruct cs = {
        lpParam,      hInstance,   hMenu,    hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
        lpWindowName, lpClassName, dwExStyle};
    LRESULT created = g_window.proc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (!find_window(hwnd)) return nullptr;  // the procedure destroyed its own window
    if (created == -1) {                     // the procedure refused to be created
        DestroyWindow(hwnd);
        return nullptr;
    }
    return hwnd;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    Window* w = find_window(hWnd);
    if (!w) return FALSE;
    bool was_visible = w->visible;
    w->visible = nCmdShow != SW_HIDE;
    return was_visible ? TRUE : FALSE;
}

// Nothing of the window is painted by the layer (the display belongs to DirectDraw), so
// there is never an update region and no WM_PAINT to send.
BOOL WINAPI UpdateWindow(HWND hWnd) { return find_window(hWnd) ? TRUE : FALSE; }

BOOL WINAPI DestroyWindow(HWND hWnd) {
    Window* w = find_window(hWnd);
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    // The window stays valid while its procedure handles WM_DESTROY, as on Windows.
    w->proc(hWnd, WM_DESTROY, 0, 0);
    purge_messages(hWnd);
    g_window = Window{};
    tublo::ddraw::leave_host_frame();
    host::destroy_window();
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return find_window(hWnd) ? TRUE : FALSE; }

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM) {
    Window* w = find_window(hWnd);
    if (!w) return 0;
    switch (Msg) {
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SETCURSOR: {
            HCURSOR cursor = g_classes[w->cls].wc.hCursor;
            if (!cursor) return FALSE;
            SetCursor(cursor);
            return TRUE;
        }
        default:
            return 0;
    }
}

// Sent messages skip the queue: the procedure runs now, inside this call.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Window* w = find_window(hWnd);
    if (!w) return 0;
    return w->proc(hWnd, Msg, wParam, lParam);
}
