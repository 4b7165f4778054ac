// Colour tables and nearest-colour matching for 8-bit (and smaller) pixels: the 3-3-2
// table used when no palette is in force, identities that tell tables apart for caching,
// and the matcher used when a colour has to become a palette index. Below both GDI and
// DirectDraw (palettes, bitmaps, surface DCs, Restore's pattern), depending on neither.
// Nearest = least squared RGB distance, ties to the lowest index; colours are 0x00RRGGBB.
#pragma once
#include <cstdint>

namespace tublo::pixels {

// A colour table as the matcher sees it. `id` names this exact content: whoever changes
// the entries takes a fresh id (new_color_table_id), so cached matches never go stale.
struct ColorTable {
    const uint32_t* colors;  // 0x00RRGGBB
    int count;               // 1..256
    uint64_t id;
};

// The 3-3-2 colour cube: red = ((i>>5)&7)*255/7, green = ((i>>2)&7)*255/7,
// blue = (i&3)*255/3. In force at 8 bits while the primary surface has no palette.
ColorTable default_palette();

// A fresh identity for a table whose entries were just set (palettes, bitmaps).
uint64_t new_color_table_id();

// Index of the entry nearest to `rgb`. Called by StretchBlt, SetPixel and the surface
// Restore pattern; results are cached per table identity, so repeated colours are cheap.
uint8_t nearest_index(const ColorTable& table, uint32_t rgb);

}  // namespace tublo::pixels
