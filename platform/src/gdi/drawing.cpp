// StretchBlt (SRCCOPY, nearest neighbour), GetPixel and SetPixel over any canvas: a
// surface DC at its own depth or a memory DC's bitmap. Colours pass through RGB: the
// source's colour table in, the destination's format out, at 8 bits the nearest entry
// of the palette in force. StretchBlt clips to the destination, as GDI does.
#include <array>
#include <cstdint>

#include <windows.h>

#include "notice.h"
#include "objects.h"

namespace tublo::gdi {
namespace {

// One axis of a stretch: destination offset i maps to source offset `map(i)`. Negative
// extents mirror, as in GDI.
struct Axis {
    int dest_start;
    int dest_len;
    int src_start;
    int src_len;
    bool mirrored;

    Axis(int dest, int dest_extent, int src, int src_extent) {
        mirrored = (dest_extent < 0) != (src_extent < 0);
        dest_start = dest_extent < 0 ? dest + dest_extent + 1 : dest;
        dest_len = dest_extent < 0 ? -dest_extent : dest_extent;
        src_start = src_extent < 0 ? src + src_extent + 1 : src;
        src_len = src_extent < 0 ? -src_extent : src_extent;
    }
    int map(int i) const {
        const int k = static_cast<int>(static_cast<int64_t>(i) * src_len / dest_len);
        return src_start + (mirrored ? src_len - 1 - k : k);
    }
};

}  // namespace
}  // namespace tublo::gdi

using namespace tublo::gdi;

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                       int ySrc, int wSrc, int hSrc, DWORD rop) {
    const DeviceContext* dest_dc = dc_from_handle(hdcDest);
    const DeviceContext* src_dc = dc_from_handle(hdcSrc);
    if (!dest_dc || !src_dc) return FALSE;
    if (rop != SRCCOPY) {
        tublo::say_unsupported("StretchBlt: raster operations other than SRCCOPY");
        return FALSE;
    }
    const Canvas dest = dest_dc->canvas();
    const Canvas src = src_dc->canvas();
    if (!dest.top || !src.top) return FALSE;
    if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0) return TRUE;
    const Axis ax(xDest, wDest, xSrc, wSrc), ay(yDest, hDest, ySrc, hSrc);

    // An indexed source has at most 256 colours: convert each once, not once per pixel.
    std::array<uint32_t, 256> converted{};
    if (src.indexed())
        for (uint32_t i = 0; i < (1u << src.bpp); ++i) converted[i] = dest.value_for(src.color_of(i));

    for (int i = 0; i < ay.dest_len; ++i) {
        const int y = ay.dest_start + i, sy = ay.map(i);
        if (y < 0 || y >= dest.height || sy < 0 || sy >= src.height) continue;
        for (int j = 0; j < ax.dest_len; ++j) {
            const int x = ax.dest_start + j, sx = ax.map(j);
            if (x < 0 || x >= dest.width || sx < 0 || sx >= src.width) continue;
            const uint32_t value = src.value_at(sx, sy);
            dest.set_value(x, y, src.indexed() ? converted[value] : dest.value_for(src.color_of(value)));
        }
    }
    return TRUE;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    const DeviceContext* dc = dc_from_handle(hdc);
    if (!dc) return CLR_INVALID;
    const Canvas c = dc->canvas();
    if (!c.top || !c.contains(x, y)) return CLR_INVALID;
    return swap_red_blue(c.color_of(c.value_at(x, y)));
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    const DeviceContext* dc = dc_from_handle(hdc);
    if (!dc) return CLR_INVALID;
    const Canvas c = dc->canvas();
    if (!c.top || !c.contains(x, y)) return CLR_INVALID;
    uint32_t value;
    switch (color >> 24) {
        case 0:
        case 2:  // an RGB colour; PALETTERGB matches the same way
            value = c.value_for(swap_red_blue(color & 0x00FFFFFF));
            break;
        case 1:  // PALETTEINDEX: an entry of the palette in force
            if (!c.indexed()) return CLR_INVALID;
            value = color & 0xFF;
            break;
        default:
            return CLR_INVALID;
    }
    c.set_value(x, y, value);
    // The colour the pixel now shows, which is what Windows answers.
    return swap_red_blue(c.color_of(value));
}
