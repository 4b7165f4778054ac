// Shared by the window and message tests: a fresh headless host and a window whose
// procedure records every message it gets and behaves like the game's (WM_DESTROY posts
// the quit message, WM_SETCURSOR hides the pointer) or as a test asks.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "fresh_start.h"
#include "headless.h"
#include "trace_capture.h"

namespace win32_test {

constexpr UINT kUser = 0x0400;  // WM_USER: messages of the program's own

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool window_valid;  // IsWindow(hwnd) while the procedure ran
};

// What the recording procedure does beyond recording.
struct Behaviour {
    bool quit_on_destroy = true;  // WM_DESTROY: PostQuitMessage(quit_code)
    int quit_code = 0;
    bool hide_cursor = true;     // WM_SETCURSOR: SetCursor(NULL), return TRUE
    bool refuse_cursor = false;  // WM_SETCURSOR: return FALSE with no default handling
    LRESULT create_result = 0;   // what WM_CREATE returns (-1 refuses the window)
};

inline std::vector<Received> g_received;
inline Behaviour g_behaviour;

inline LRESULT CALLBACK recording_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_received.push_back(Received{hwnd, message, wParam, lParam, IsWindow(hwnd) != FALSE});
    switch (message) {
        case WM_CREATE:
            return g_behaviour.create_result;
        case WM_DESTROY:
            if (g_behaviour.quit_on_destroy) PostQuitMessage(g_behaviour.quit_code);
            break;
        case WM_SETCURSOR:
            if (g_behaviour.refuse_cursor) return FALSE;
            if (g_behaviour.hide_cursor) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class Win32Test : public ::testing::Test {
protected:
    void SetUp() override {
        tublo_test::fresh_start();
        g_received.clear();
        g_behaviour = Behaviour{};
    }

    // Registers the recording class (with the arrow as its cursor unless told otherwise).
    void register_class(bool with_cursor = true) {
        WNDCLASSA wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = recording_proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = with_cursor ? LoadCursorA(nullptr, IDC_ARROW) : nullptr;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "TUBLO";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }

    HWND create_window() {
        return CreateWindowExA(0, "TUBLO", "Tublo v0.1 BETA", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
    }

    // The game's loop: messages first, a "frame" whenever the queue is empty. Runs until
    // GetMessageA returns 0 or `frames` frames have run; returns the quit code or -1.
    int run_loop(int frames) {
        MSG msg;
        for (int ran = 0; ran < frames;) {
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                if (!GetMessageA(&msg, nullptr, 0, 0)) return static_cast<int>(msg.wParam);
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            } else {
                g_received.push_back(Received{nullptr, 0, 0, 0, false});  // a frame
                ++ran;
            }
        }
        return -1;
    }

    std::vector<UINT> messages() const {
        std::vector<UINT> out;
        for (const Received& r : g_received) out.push_back(r.message);
        return out;
    }
};

}  // namespace win32_test
