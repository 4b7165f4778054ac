// What the Win32 part of the layer shares inside the layer: the fixed handle values it
// hands out, the icons it decoded and its part of the layer's reset. The game never
// sees this header; it sees only <windows.h>.
#pragma once
#include <windows.h>

#include "host.h"
#include "notice.h"

namespace tublo::win32 {

using ::tublo::say_unsupported;  // the layer's one notice (notice.h)

// ---- Handle values ----------------------------------------------------------------------
// Handles that are not backed by memory are small fixed numbers, all below 0x10000 where
// no heap pointer can live, so the other areas (GDI) can tell them from their own objects.
// The program's one module, at the address Windows loads a program's image at. Returned by
// GetModuleHandleA(NULL); FindResourceA and LoadIconA accept it (and NULL) as the module.
inline HMODULE module_handle() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000)); }

// True for the handles GetStockObject returns (brushes, pens, fonts, the default palette).
// GDI calls it so that DeleteObject and SelectObject treat stock objects as Windows does.
bool is_stock_object(HGDIOBJ object);

// The decoded picture of an icon from LoadIconA, or null for a stock icon or cursor
// (which have no picture of their own). CreateWindowExA passes it to the host.
const host::IconImage* icon_image(HICON icon);

// Compares two names as Windows compares class and resource names: without regard to case.
bool same_name(const char* a, const char* b);

// ---- Resetting ---------------------------------------------------------------------------------
// Forgets every window, class, posted message, quit request, cursor and loaded icon without
// sending anything, so one test program can run WinMain again and again. Part of the
// layer's reset (layer.h); never called by the game. Each piece below resets one file's state.
void reset();
void reset_windows();
void reset_queue();
void reset_cursors();

// ---- For the demo player --------------------------------------------------------------------
// Posts WM_CLOSE to the window, as its close button does (nothing when there is none).
void close_window();

// ---- Between the window and queue files ------------------------------------------------------
// Drops every posted message addressed to a window that has just been destroyed.
void purge_messages(HWND hwnd);
// The modal loop of a message box, on a host that answers or waits outside the queue:
// dispatches every message already posted to the thread, in order, as the real box's loop
// does while it is up. False when the box ended before it could be answered: the owner
// was destroyed (its owned box with it) or the quit request came (it is posted again).
// Called by MessageBoxA before the host shows the box.
bool run_modal_loop(HWND owner);

}  // namespace tublo::win32
