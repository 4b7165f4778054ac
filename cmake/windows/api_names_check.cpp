// Compiled into the Windows build only, against the real headers: the game's DrawTextA and
// the Win32 one are two routines of one name, and the game's four-argument form reaches its
// own. Nothing here runs; a build in which the two could be confused does not compile.
#include <windows.h>

#include <type_traits>

#include "tublo.h"

// The Win32 routine is there, with its five arguments and int result...
[[maybe_unused]] static int(WINAPI* const win32_draw_text)(HDC, LPCSTR, int, LPRECT, UINT) = &DrawTextA;
// ...beside the game's, and a call in the game's form selects the game's.
[[maybe_unused]] static void (*const game_draw_text)(int, int, const char*, int) = &DrawTextA;
static_assert(std::is_void<decltype(DrawTextA(0, 0, "", 0))>::value, "the game's DrawTextA");
static_assert(std::is_same<decltype(DrawTextA(HDC(), "", 0, LPRECT(), 0u)), int>::value, "Win32's DrawTextA");
