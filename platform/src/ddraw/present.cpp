// Frame conversion for Flip. 16-bit pixels go through two 256-entry tables, one per byte,
// whose results are OR-ed: every 565 channel widens bit-wise, so each byte's share of the
// colour is independent and the tables stay small enough to live in the L1 cache.
#include "present.h"

#include <array>
#include <cstring>

#include "pixel_format.h"

namespace tublo::ddraw {
namespace {

struct Tables565 {
    std::array<uint32_t, 256> low;
    std::array<uint32_t, 256> high;
};

const Tables565& tables_565() {
    static const Tables565 tables = [] {
        Tables565 t{};
        for (uint32_t b = 0; b < 256; ++b) {
            t.low[b] = rgb_from_565(b);  // blue and the low green bits
            t.high[b] = rgb_from_565(b << 8);  // red and the high green bits
        }
        // rgb_from_565 of each half also widens the other half's zero bits to zero, so
        // low | high == rgb_from_565(whole) for every 16-bit value.
        return t;
    }();
    return tables;
}

}  // namespace

void convert_to_xrgb(const uint8_t* top, std::ptrdiff_t pitch, int width, int height, int bpp,
                     const uint32_t* palette, uint32_t* out) {
    for (int y = 0; y < height; ++y, top += pitch, out += width) {
        const uint8_t* in = top;
        switch (bpp) {
            case 8:
                for (int x = 0; x < width; ++x) out[x] = palette[in[x]];
                break;
            case 16: {
                const Tables565& t = tables_565();
                for (int x = 0; x < width; ++x) out[x] = t.low[in[2 * x]] | t.high[in[2 * x + 1]];
                break;
            }
            case 24:
                for (int x = 0; x < width; ++x, in += 3)
                    out[x] = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16);
                break;
            default:
                for (int x = 0; x < width; ++x) {
                    uint32_t v;
                    std::memcpy(&v, in + 4 * x, 4);
                    out[x] = v & 0x00FFFFFF;  // the X byte is whatever a Lock left there
                }
                break;
        }
    }
}

}  // namespace tublo::ddraw
