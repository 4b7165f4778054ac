// The tests' one PNG reader: the replay runner's shots, the golden images and the BMP
// Suite's reference pictures, as 0x00RRGGBB pixels top-down. Palette and grey pictures are
// widened to RGB, 16-bit channels cut to 8 and alpha dropped; no gamma is applied (the
// references carry gAMA chunks that must not change their pixels).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tublo_test {

// The pixels, and the size in `width` and `height` when given; empty when unreadable.
std::vector<uint32_t> read_png(const std::string& path, int* width = nullptr, int* height = nullptr);

}  // namespace tublo_test
