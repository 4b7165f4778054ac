// Icon decoding: the ICONDIR/ICONDIRENTRY directory, the choice of entry, and the merge of
// the colour image with its AND mask (or its own alpha) into 0xAARRGGBB pixels.
// Entries whose bytes run past the file, or that hold PNG data, are never decoded.
#include "gdi/ico_decode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tublo::gdi {
namespace {

constexpr size_t kDirSize = 6, kEntrySize = 16;

uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t rd32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Entry {
    int64_t distance;
    int bit_count;
    size_t index;
    const uint8_t* bytes;
    size_t size;
};

// Applies the AND mask (or keeps the image's own alpha); false when neither is there.
bool apply_transparency(DecodedImage& img, const uint8_t* dib, size_t dib_size, size_t mask_offset) {
    const size_t w = size_t(img.width), h = size_t(img.height);
    const bool own_alpha = img.bit_count == 32 && std::any_of(img.pixels.begin(), img.pixels.end(),
                                                              [](uint32_t p) { return (p >> 24) != 0; });
    if (own_alpha) return true;
    const uint64_t stride = (uint64_t(w) + 31) / 32 * 4;
    if (mask_offset > dib_size || dib_size - mask_offset < stride * h) return false;
    const uint8_t* mask = dib + mask_offset;
    for (size_t r = 0; r < h; ++r) {
        const uint8_t* bits = mask + (h - 1 - r) * stride;  // the mask is stored bottom-up
        for (size_t x = 0; x < w; ++x) {
            uint32_t& p = img.pixels[r * w + x];
            const bool masked = (bits[x >> 3] >> (7 - (x & 7))) & 1;
            p = masked ? 0 : (p & 0x00FFFFFF) | 0xFF000000;
        }
    }
    return true;
}

}  // namespace

std::optional<DecodedImage> decode_ico(const uint8_t* data, size_t size, int want_size) {
    if (size < kDirSize || rd16(data) != 0 || rd16(data + 2) != 1) return std::nullopt;
    const size_t count = rd16(data + 4);
    if (size - kDirSize < count * kEntrySize) return std::nullopt;

    static const uint8_t kPngSignature[4] = {0x89, 'P', 'N', 'G'};
    std::vector<Entry> entries;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kDirSize + i * kEntrySize;
        const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;  // 0 in the directory means 256
        const uint64_t bytes = rd32(e + 8), offset = rd32(e + 12);
        if (offset > size || size - offset < bytes || bytes < 16) continue;
        const uint8_t* dib = data + offset;
        if (std::memcmp(dib, kPngSignature, sizeof kPngSignature) == 0) continue;
        const int64_t distance = std::llabs(int64_t(w) - want_size) + std::llabs(int64_t(h) - want_size);
        entries.push_back({distance, rd16(dib + 14), i, dib, size_t(bytes)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.bit_count != b.bit_count) return a.bit_count > b.bit_count;
        return a.index < b.index;
    });
    for (const Entry& e : entries) {
        auto dib = decode_icon_dib(e.bytes, e.size);
        if (dib && apply_transparency(dib->image, e.bytes, e.size, dib->mask_offset))
            return std::move(dib->image);
    }
    return std::nullopt;
}

}  // namespace tublo::gdi
