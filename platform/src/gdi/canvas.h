// A rectangle of pixels GDI can read and write, whatever holds it: a DirectDraw surface
// (8/16/24/32 bits, 16 = RGB 565) or a bitmap (1/4/8 bits through its colour table, 24 or
// 32). Colours are 0x00RRGGBB; indexed canvases turn colours into their nearest entry.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pixels/color_table.h"
#include "pixels/pixel_values.h"

namespace tublo::gdi {

struct Canvas {
    uint8_t* top = nullptr;    // first byte of the top row
    std::ptrdiff_t pitch = 0;  // negative for bottom-up bitmaps
    int width = 0;
    int height = 0;
    int bpp = 0;
    pixels::ColorTable table{};  // indexed canvases (bpp <= 8) only

    bool indexed() const { return bpp <= 8; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Raw pixel values: an index, or a packed RGB value of the depth. (x, y) must be inside.
    uint32_t value_at(int x, int y) const {
        const uint8_t* row = top + static_cast<std::ptrdiff_t>(y) * pitch;
        switch (bpp) {
            case 1:
                return (row[x >> 3] >> (7 - (x & 7))) & 1;
            case 4:
                return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
            default:
                return pixels::load_value(row + static_cast<std::ptrdiff_t>(x) * (bpp / 8), bpp / 8);
        }
    }
    void set_value(int x, int y, uint32_t value) const {
        uint8_t* row = top + static_cast<std::ptrdiff_t>(y) * pitch;
        switch (bpp) {
            case 1: {
                const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
                row[x >> 3] = static_cast<uint8_t>((value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
                break;
            }
            case 4: {
                const int shift = (x & 1) ? 0 : 4;
                row[x >> 1] =
                    static_cast<uint8_t>((row[x >> 1] & ~(0xF << shift)) | ((value & 0xF) << shift));
                break;
            }
            default:
                pixels::store_value(row + static_cast<std::ptrdiff_t>(x) * (bpp / 8), bpp / 8, value);
        }
    }

    // An index past the end of a short colour table shows as black.
    uint32_t color_of(uint32_t value) const {
        if (indexed()) return value < uint32_t(table.count) ? table.colors[value] : 0;
        return pixels::rgb_from_value(bpp, value);
    }
    uint32_t value_for(uint32_t rgb) const {
        return indexed() ? pixels::nearest_index(table, rgb) : pixels::rgb_to_value(bpp, rgb);
    }
};

}  // namespace tublo::gdi
