// The one BMP writer of the tests: small BMP files and packed DIBs built in memory, field by
// field (DibLayout, so a decoder test can state the exact bytes a case is about), or from
// top-down pixels the way paint programs save them (BmpPicture: BI_RGB at 1, 4, 8 or 24
// bits, rows bottom-up). Headers of 12 bytes (OS/2 core) or 40 bytes and more; masks go
// where the header size puts them. Nothing is checked: a test may build any broken file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

namespace tublo_test {

struct DibLayout {
    uint32_t headerSize = 40;
    int32_t width = 0, height = 0;
    uint16_t planes = 1, bitCount = 8;
    uint32_t compression = 0, clrUsed = 0;
    uint32_t sizeImage = 0, pelsPerMeter = 0;  // biSizeImage; both biXPelsPerMeter and biYPelsPerMeter
    std::vector<uint32_t> masks;               // R, G, B (, A): written at byte 40, after a 40-byte header
    std::vector<uint32_t> table;               // 0x00RRGGBB; 3 bytes an entry under a core header
    std::vector<uint8_t> bits;                 // pixel data exactly as stored
};

// Info header, masks, colour table: everything before the pixels.
inline std::vector<uint8_t> dib_prefix(const DibLayout& s) {
    std::vector<uint8_t> v(s.headerSize, 0);
    put32(v, 0, s.headerSize);
    if (s.headerSize == 12) {
        put16(v, 4, uint32_t(s.width)), put16(v, 6, uint32_t(s.height));
        put16(v, 8, s.planes), put16(v, 10, s.bitCount);
    } else {
        put32(v, 4, uint32_t(s.width)), put32(v, 8, uint32_t(s.height));
        put16(v, 12, s.planes), put16(v, 14, s.bitCount);
        put32(v, 16, s.compression), put32(v, 20, s.sizeImage);
        put32(v, 24, s.pelsPerMeter), put32(v, 28, s.pelsPerMeter), put32(v, 32, s.clrUsed);
        for (size_t i = 0; i < s.masks.size(); ++i) put32(v, 40 + 4 * i, s.masks[i]);
    }
    for (uint32_t c : s.table) {
        v.push_back(uint8_t(c)), v.push_back(uint8_t(c >> 8)), v.push_back(uint8_t(c >> 16));
        if (s.headerSize != 12) v.push_back(0);
    }
    return v;
}

inline std::vector<uint8_t> build_dib(const DibLayout& s) {
    std::vector<uint8_t> v = dib_prefix(s);
    v.insert(v.end(), s.bits.begin(), s.bits.end());
    return v;
}

// A whole file; bfOffBits points straight after the table unless `offBits` says otherwise.
inline std::vector<uint8_t> build_file(const DibLayout& s, int64_t offBits = -1) {
    const std::vector<uint8_t> dib = build_dib(s);
    std::vector<uint8_t> v = {'B', 'M'};
    put32(v, 2, uint32_t(14 + dib.size()));
    put32(v, 6, 0);
    put32(v, 10, offBits >= 0 ? uint32_t(offBits) : uint32_t(14 + dib_prefix(s).size()));
    v.insert(v.end(), dib.begin(), dib.end());
    return v;
}

// An uncompressed picture as a paint program saves it.
struct BmpPicture {
    int width = 1, height = 1, bits = 8;  // 1, 4, 8 (with `table`) or 24
    uint32_t header_size = 40, clr_used = 0;
    std::vector<uint32_t> table;   // 0x00RRGGBB, written as blue, green, red, 0
    std::vector<uint32_t> pixels;  // top-down: an index, or 0x00RRGGBB at 24 bits; missing ones are 0
};

// The rows as stored: bottom-up, the leftmost pixel in the highest bits, padded to 4 bytes.
inline std::vector<uint8_t> pack_rows(const BmpPicture& p) {
    const size_t stride = size_t(p.width * p.bits + 31) / 32 * 4;
    std::vector<uint8_t> bits;
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < p.width; ++x) {
            const size_t at = size_t(y) * size_t(p.width) + size_t(x);
            const uint32_t v = at < p.pixels.size() ? p.pixels[at] : 0;
            if (p.bits == 24) {
                row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v >> 16);
            } else {
                const int bit = x * p.bits;  // from the row's start, most significant first
                row[bit / 8] |= uint8_t((v & ((1u << p.bits) - 1)) << (8 - p.bits - bit % 8));
            }
        }
        bits.insert(bits.end(), row.begin(), row.end());
    }
    return bits;
}

inline std::vector<uint8_t> bmp_file(const BmpPicture& p) {
    DibLayout s;
    s.headerSize = p.header_size;
    s.width = p.width, s.height = p.height, s.bitCount = uint16_t(p.bits);
    s.clrUsed = p.clr_used;
    s.table = p.table;
    s.bits = pack_rows(p);
    s.sizeImage = uint32_t(s.bits.size());
    s.pelsPerMeter = 2835;  // 72 dots per inch
    return build_file(s);
}
inline std::string bmp_text(const BmpPicture& p) {
    const std::vector<uint8_t> v = bmp_file(p);
    return std::string(v.begin(), v.end());
}

}  // namespace tublo_test
