// The thread's one message queue: PostMessageA, PostQuitMessage, PeekMessageA,
// GetMessageA, TranslateMessage, DispatchMessageA. Posted messages come out in the order
// they went in; the quit request comes out once no posted message is left. The queue is a
// fixed array (no allocation), refusing posts beyond 4096 waiting messages.
#include <cstring>

#include "demo/hooks.h"
#include "host.h"
#include "trace.h"
#include "win32.h"

namespace tublo::win32 {
namespace {

constexpr int kQueueSize = 4096;
// Waiting in GetMessageA, the host may sleep this long for an event before looking again.
constexpr int kWaitMs = 5;
// A message filter's hWnd meaning "only messages posted to no window".
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

MSG g_queue[kQueueSize];
int g_count = 0;
bool g_quit = false;
int g_quit_code = 0;

bool matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
    if (filter == kThreadMessagesOnly) {
        if (m.hwnd) return false;
    } else if (filter && m.hwnd != filter) {
        return false;
    }
    return (lo == 0 && hi == 0) || (m.message >= lo && m.message <= hi);
}

// Copies the first waiting message the filter lets through, or the quit request once no
// posted message is left for it (WM_QUIT ignores the message range, but belongs to no
// window, so a filter on one window never sees it).
bool take(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    for (int i = 0; i < g_count; ++i) {
        if (!matches(g_queue[i], filter, lo, hi)) continue;
        *out = g_queue[i];
        if (remove) {
            std::memmove(&g_queue[i], &g_queue[i + 1], sizeof(MSG) * (g_count - i - 1));
            --g_count;
        }
        return true;
    }
    if (g_quit && (!filter || filter == kThreadMessagesOnly)) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quit_code), 0, host::ticks(), {0, 0}};
        if (remove) g_quit = false;
        return true;
    }
    return false;
}

}  // namespace

void reset_queue() {
    g_count = 0;
    g_quit = false;
    g_quit_code = 0;
}

bool run_modal_loop(HWND owner) {
    MSG msg;
    while (take(&msg, nullptr, 0, 0, true)) {
        if (msg.message == WM_QUIT) {
            // A modal loop ends on the quit request and posts it again for the main loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        DispatchMessageA(&msg);
        if (owner && !IsWindow(owner)) return false;  // the box went with its owner
    }
    return true;
}

void purge_messages(HWND hwnd) {
    int kept = 0;
    for (int i = 0; i < g_count; ++i)
        if (g_queue[i].hwnd != hwnd) g_queue[kept++] = g_queue[i];
    g_count = kept;
}

}  // namespace tublo::win32

using namespace tublo::win32;

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd && !IsWindow(hWnd)) return FALSE;  // ERROR_INVALID_WINDOW_HANDLE
    if (g_count == kQueueSize) return FALSE;    // ERROR_NOT_ENOUGH_QUOTA
    g_queue[g_count++] = MSG{hWnd, Msg, wParam, lParam, host::ticks(), {0, 0}};
    if (Msg == WM_CLOSE && hWnd) tublo::tracef("close");
    return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) {
    g_quit = true;
    g_quit_code = nExitCode;
}

// The host gets one chance to post (idle) before the queue is reported empty. What the
// caller does then is its own business: frames are counted where they end, at the present.
// An empty queue reported here is where the game's next frame begins, for the demo session
// (which may post a close instead, so the queue is looked at once more).
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) return FALSE;
    bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    host::pump_events();
    if (take(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
    host::idle();
    if (take(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
    tublo::demo::frame_begins();
    return take(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) return -1;
    if (hWnd && hWnd != kThreadMessagesOnly && !IsWindow(hWnd)) return -1;
    for (;;) {
        host::pump_events();
        if (take(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) break;
        host::idle();
        if (take(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) break;
        host::wait_events(kWaitMs);
    }
    return lpMsg->message == WM_QUIT ? 0 : TRUE;
}

// Keyboard messages are never posted (the game polls GetAsyncKeyState), so there is
// nothing to translate into WM_CHAR.
BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    if (!lpMsg || !lpMsg->hwnd) return 0;
    return SendMessageA(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}
