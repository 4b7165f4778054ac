// A strict reader of the game's 8-bit sheets, written for the artwork tests only (not the
// platform's decoder): it accepts exactly the layout the sheets must have and reports how
// the run-length data was encoded, so the tests can check the encoding as well as pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Sheet {
    int width = 0, height = 0, compression = -1;
    std::uint32_t size_image = 0, clr_used = 0;
    std::vector<std::uint32_t> table;  // 256 colours as 0xRRGGBB
    std::vector<std::uint8_t> index;   // top-down, width * height
    int encoded_runs = 0, absolute_runs = 0;
    std::uint32_t rgb(int x, int y) const { return table[index[std::size_t(y) * width + x]]; }
};

// Parses a whole .bmp; on any deviation returns false and says why in error.
bool read_sheet(const std::vector<std::uint8_t>& file, Sheet& out, std::string& error);
