// The small system services: GetSystemMetrics (screen size only), MessageBoxA (one OK
// button, whatever the style asks; its modal loop delivers what was already posted),
// GetAsyncKeyState (the down bit only), GetTickCount, GetModuleHandleA (the program
// itself only).
#include <cctype>
#include <cstdio>
#include <cstring>

#include "demo/hooks.h"
#include "host.h"
#include "trace.h"
#include "win32.h"

namespace tublo::win32 {

bool same_name(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
        if (!*a) return true;
    }
}

void reset() {
    reset_windows();
    reset_queue();
    reset_cursors();
}

}  // namespace tublo::win32

using namespace tublo::win32;

int WINAPI GetSystemMetrics(int nIndex) {
    int width = 0, height = 0;
    switch (nIndex) {
        case SM_CXSCREEN:
            host::screen_size(&width, &height);
            return width;
        case SM_CYSCREEN:
            host::screen_size(&width, &height);
            return height;
        default:
            say_unsupported("GetSystemMetrics: metrics other than the screen size");
            return 0;
    }
}

// While a box is up its modal loop delivers what was posted before it: a close request
// waiting for the owner destroys the owner and the box with it, so nobody ever reads it
// ("boxgone" in the trace, 0 returned as for a box that failed); a box that survives its
// loop is shown ("msgbox") and answered by the host.
int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT) {
    const char* caption = lpCaption ? lpCaption : "Error";  // Windows' caption for a null one
    const char* text = lpText ? lpText : "";
    if (!run_modal_loop(hWnd)) {
        tublo::tracef("boxgone \"%s\" \"%s\"", tublo::c_escape(caption).c_str(),
                      tublo::c_escape(text).c_str());
        return 0;
    }
    tublo::tracef("msgbox \"%s\" \"%s\"", tublo::c_escape(caption).c_str(), tublo::c_escape(text).c_str());
    host::message_box(caption, text);
    return IDOK;
}

// Only bit 15 (down now) is kept: the "pressed since the last call" bit is unreliable on
// Windows too, and the game never reads it.
// Both come through the demo session: recording, a frame sees the keys and tick count of
// its start; playing, the demo's.
SHORT WINAPI GetAsyncKeyState(int vKey) {
    if (vKey < 0 || vKey > 0xFF) return 0;
    return tublo::demo::game_key_down(vKey) ? static_cast<SHORT>(0x8000) : 0;
}

DWORD WINAPI GetTickCount(void) { return tublo::demo::game_ticks(); }

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    if (!lpModuleName) return module_handle();
    say_unsupported("GetModuleHandleA: modules other than the program");
    return nullptr;  // ERROR_MOD_NOT_FOUND
}
