// Turns a surface's pixels into the 0x00RRGGBB frame the host shows. Called by Flip once
// per frame (and by the benchmark): table lookups at 8 and 16 bits, no allocation.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tublo::ddraw {

// `palette` (256 colours) is read at 8 bits only. `out` holds width*height pixels.
void convert_to_xrgb(const uint8_t* top, std::ptrdiff_t pitch, int width, int height, int bpp,
                     const uint32_t* palette, uint32_t* out);

}  // namespace tublo::ddraw
