// What is display-wide rather than per object: the mode in force, whether a program holds
// the display exclusively, every live surface (so all can be marked lost at once) and the
// primary surface whose palette is in force. Private to ddraw/ (GDI is handed the palette in
// force through its surface DCs, gdi/surface_dc.h).
#pragma once
#include <cstdint>
#include <vector>

#include "pixels/color_table.h"

namespace tublo::ddraw {

class Surface;

// The depth a new surface takes: the last mode set, else the desktop's (32 bits).
int display_depth();
void set_display_depth(int bpp);  // SetDisplayMode / RestoreDisplayMode
constexpr int kDesktopDepth = 32;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

bool exclusive_mode();
void set_exclusive_mode(bool exclusive);

// Surfaces register on creation and leave on destruction.
void register_surface(Surface* surface);
void unregister_surface(Surface* surface);
const std::vector<Surface*>& live_surfaces();

// The one primary surface (null when none); set by CreateSurface, cleared when it dies.
Surface* primary_surface();
void set_primary_surface(Surface* surface);

// The layer's reset (layer.h): the desktop's depth, nobody exclusive, no primary surface
// (surfaces an earlier run left stay alive, as ordinary surfaces).
void reset_display();

// The colours 8-bit pixels stand for: the primary's palette, or the 3-3-2 default while
// it has none. Read by Flip and by GDI each time it matches or reads a colour.
pixels::ColorTable palette_in_force();

}  // namespace tublo::ddraw
