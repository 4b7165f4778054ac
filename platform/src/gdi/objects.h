// The GDI objects behind HBITMAP and HDC, and the registries that tell a live handle from
// a stale or foreign one (a call given anything else fails instead of crashing).
// LoadImageA makes bitmaps; CreateCompatibleDC makes memory DCs; surfaces' GetDC makes
// surface DCs (surface_dc.h). StretchBlt, GetPixel and SetPixel draw through canvas().
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <windows.h>

#include "canvas.h"
#include "surface_dc.h"

namespace tublo::gdi {

class DeviceContext;

// A bitmap. Rows are kept bottom-up and 4-byte aligned as in a DIB, so GetObjectA can
// hand out bmBits as a DIB section does. Depths 1, 4, 8 (with a colour table), 24, 32.
class Bitmap {
public:
    Bitmap(int width, int height, int bpp, std::vector<uint32_t> colors, bool dib_section);

    int width() const { return width_; }
    int height() const { return height_; }
    int bpp() const { return bpp_; }
    std::ptrdiff_t stride() const { return stride_; }
    bool dib_section() const { return dib_section_; }
    uint8_t* bits() { return bits_.data(); }
    Canvas canvas();

    DeviceContext* selected_into = nullptr;  // the memory DC holding it; never set for the stock bitmap

private:
    int width_;
    int height_;
    int bpp_;
    std::ptrdiff_t stride_;
    bool dib_section_;
    std::vector<uint32_t> colors_;
    uint64_t table_id_;
    std::vector<uint8_t> bits_;
};

class DeviceContext {
public:
    explicit DeviceContext(Bitmap* selected) : selected_(selected) {}  // memory DC
    explicit DeviceContext(const SurfacePixels& pixels) : surface_(pixels), is_surface_(true) {}

    bool is_surface() const { return is_surface_; }
    Bitmap* selected() const { return selected_; }
    void select(Bitmap* bitmap) { selected_ = bitmap; }
    // What the DC draws into now; at 8 bits a surface matches against the palette in force.
    Canvas canvas() const;

private:
    Bitmap* selected_ = nullptr;
    SurfacePixels surface_{};
    bool is_surface_ = false;
};

// The 1x1 monochrome bitmap every memory DC starts with (SelectObject hands it back).
Bitmap* stock_bitmap();

// Handle registries. from_handle returns null for anything not live.
HBITMAP add_bitmap(Bitmap* bitmap);
Bitmap* bitmap_from_handle(HANDLE h);
void remove_bitmap(Bitmap* bitmap);
HDC add_dc(DeviceContext* dc);
DeviceContext* dc_from_handle(HDC h);
void remove_dc(DeviceContext* dc);

// COLORREF (red in the low byte) and 0x00RRGGBB, one from the other.
inline uint32_t swap_red_blue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace tublo::gdi
