// Turns a surface's pixels into the 0x00RRGGBB frame the host shows: Flip calls
// present_frame once per frame, the benchmark and tests call convert_to_xrgb too. One
// pass over the pixels, no allocation.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tublo::ddraw {

// `palette` (256 colours) is read at 8 bits only. `out` holds width*height pixels.
void convert_to_xrgb(const uint8_t* top, std::ptrdiff_t pitch, int width, int height, int bpp,
                     const uint32_t* palette, uint32_t* out);

// The frame Flip hands the host: rows of 32-bit pixels with no gaps between them and every
// X byte already zero are that frame themselves (one read to make sure, no copy); anything
// else is converted into `scratch` (width*height pixels), which is returned.
const uint32_t* present_frame(const uint8_t* top, std::ptrdiff_t pitch, int width, int height, int bpp,
                              const uint32_t* palette, uint32_t* scratch);

}  // namespace tublo::ddraw
