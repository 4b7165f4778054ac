// The one window a DirectSound or DirectDraw test needs (the devices want an owner window),
// created on the headless host after headless::reset() and given to the game as
// main_window_handle. Shared by the sound and ddutil tests.
#pragma once
#include <windows.h>

#include "tublo.h"

inline HWND CreateTestWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TUBLOTEST";
    RegisterClassA(&wc);  // already registered after an earlier test: the class still serves
    main_window_handle = CreateWindowExA(0, "TUBLOTEST", "test", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, NULL,
                                         NULL, NULL, NULL);
    return main_window_handle;
}
