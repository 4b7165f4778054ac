// Pixel values of the display's depths and 0x00RRGGBB colours, each way: 8 bits = a palette
// index (pixels/color_table.h), 16 = RGB 565, 24 = packed B,G,R bytes, 32 = XRGB (X ignored);
// and one pixel's bytes loaded or stored. Below both GDI (its canvases) and DirectDraw (its
// surfaces, BltFast, Flip, Restore); plain inline functions, depending on neither.
#pragma once
#include <cstdint>
#include <cstring>

namespace tublo::pixels {

inline uint32_t rgb_to_565(uint32_t rgb) {
    return ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F);
}

// Each channel widened by repeating its top bits, so 0x1F becomes 0xFF and pure colours
// look the same at 16 bits as at 24 and 32.
inline uint32_t rgb_from_565(uint32_t p) {
    const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// A pixel value of an RGB depth (16, 24, 32) from a colour, and back.
inline uint32_t rgb_to_value(int bpp, uint32_t rgb) {
    return bpp == 16 ? rgb_to_565(rgb) : (rgb & 0x00FFFFFF);
}
inline uint32_t rgb_from_value(int bpp, uint32_t value) {
    return bpp == 16 ? rgb_from_565(value) : (value & 0x00FFFFFF);
}

// The bits of a pixel value that the colour key compares: the colour bits of the depth
// (at 32 bits the unused top byte is left out, as the format's masks leave it out).
inline uint32_t key_mask(int bpp) { return bpp >= 24 ? 0x00FFFFFFu : ((1u << bpp) - 1); }

inline uint32_t load_value(const uint8_t* p, int bytes) {
    switch (bytes) {
        case 1:
            return p[0];
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 3:
            return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

inline void store_value(uint8_t* p, int bytes, uint32_t value) {
    switch (bytes) {
        case 1:
            p[0] = static_cast<uint8_t>(value);
            break;
        case 2: {
            uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(p, &v, 2);
            break;
        }
        case 3:
            p[0] = static_cast<uint8_t>(value);
            p[1] = static_cast<uint8_t>(value >> 8);
            p[2] = static_cast<uint8_t>(value >> 16);
            break;
        default:
            std::memcpy(p, &value, 4);
            break;
    }
}

}  // namespace tublo::pixels
