// The bridge from a DirectDraw surface to GDI: IDirectDrawSurface::GetDC opens a device
// context over the surface's pixels, ReleaseDC (or the surface's destruction) closes it.
// While it is open GDI draws straight into those pixels in the surface's own format; at
// 8 bits colours are matched against the palette in force at the moment of drawing.
#pragma once
#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "pixels/color_table.h"

namespace tublo::gdi {

struct SurfacePixels {
    uint8_t* top;  // first byte of the top row
    std::ptrdiff_t pitch;
    int width;
    int height;
    int bpp;  // 8, 16, 24 or 32
    // At 8 bits, the colours the pixels stand for at the moment of drawing: the display's
    // palette in force (DirectDraw's, handed over so GDI depends on nothing above it).
    pixels::ColorTable (*palette_in_force)();
};

// Null only when memory runs out. The pixels must stay where they are until closed.
HDC open_surface_dc(const SurfacePixels& pixels);
void close_surface_dc(HDC dc);

}  // namespace tublo::gdi
