// Small BMP files for the loader tests: a 14-byte file header, an info header of any size
// (only its first 40 bytes filled), a colour table and bottom-up rows padded to 4 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BmpSpec {
    int width = 1, height = 1, bits = 8;
    uint32_t header_size = 40;
    uint32_t clr_used = 0;
    std::vector<uint32_t> table;   // 0x00RRGGBB, written as blue, green, red, 0
    std::vector<uint32_t> pixels;  // top-down: an index, or 0x00RRGGBB at 24 bits
};

inline std::string Le(uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; i++) out += char((v >> (8 * i)) & 0xFF);
    return out;
}

inline std::string BmpFile(const BmpSpec& b) {
    std::string table;
    for (uint32_t c : b.table)
        table += Le(c & 0xFF, 1) + Le((c >> 8) & 0xFF, 1) + Le((c >> 16) & 0xFF, 1) + '\0';
    std::string rows;
    const int row_bytes = (b.width * b.bits + 31) / 32 * 4;
    for (int y = b.height - 1; y >= 0; y--) {
        std::string row(row_bytes, '\0');
        for (int x = 0; x < b.width; x++) {
            uint32_t v = x + y * b.width < int(b.pixels.size()) ? b.pixels[x + y * b.width] : 0;
            if (b.bits == 24) {
                row[x * 3] = char(v & 0xFF), row[x * 3 + 1] = char(v >> 8), row[x * 3 + 2] = char(v >> 16);
            } else if (b.bits == 8) {
                row[x] = char(v);
            } else if (b.bits == 4) {
                row[x / 2] = char(row[x / 2] | (x % 2 ? v & 0xF : (v & 0xF) << 4));
            }
        }
        rows += row;
    }
    std::string info = Le(b.header_size, 4) + Le(b.width, 4) + Le(b.height, 4) + Le(1, 2) + Le(b.bits, 2) +
                       Le(0, 4) + Le(uint32_t(rows.size()), 4) + Le(2835, 4) + Le(2835, 4) +
                       Le(b.clr_used, 4) + Le(0, 4);
    info.resize(b.header_size, '\0');
    const uint32_t offset = 14 + b.header_size + uint32_t(table.size());
    return "BM" + Le(offset + uint32_t(rows.size()), 4) + Le(0, 4) + Le(offset, 4) + info + table + rows;
}
