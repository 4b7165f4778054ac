// Builds small BMP files and packed DIBs in memory for the decoder tests, field by field,
// so each test can state the exact bytes a case is about. Headers of 12 bytes (OS/2 core)
// or 40 bytes and more; masks go where the header size puts them.
#pragma once
#include <cstdint>
#include <vector>

namespace bmptest {

struct DibLayout {
    uint32_t headerSize = 40;
    int32_t width = 0, height = 0;
    uint16_t planes = 1, bitCount = 8;
    uint32_t compression = 0, clrUsed = 0;
    std::vector<uint32_t> masks;  // R, G, B (, A): written at byte 40, after a 40-byte header
    std::vector<uint32_t> table;  // 0x00RRGGBB; 3 bytes an entry under a core header
    std::vector<uint8_t> bits;    // pixel data exactly as stored
};

inline void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    if (v.size() < at + 2) v.resize(at + 2);
    v[at] = uint8_t(x), v[at + 1] = uint8_t(x >> 8);
}
inline void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    put16(v, at, x & 0xFFFF);
    put16(v, at + 2, x >> 16);
}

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
        put32(v, 16, s.compression), put32(v, 32, s.clrUsed);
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

}  // namespace bmptest
