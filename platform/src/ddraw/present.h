// Turns a surface's pixels into the 0x00RRGGBB frame the host shows: Flip converts its
// back buffer straight into the host's frame once per frame; the benchmark and tests call
// it too. One pass over the pixels, no allocation.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tublo::ddraw {

// Writes width x height pixels as 0x00RRGGBB into `out`, whose rows are `out_pitch` bytes
// apart (a multiple of 4). `palette` (256 colours) is read at 8 bits only.
void convert_to_xrgb(const uint8_t* top, std::ptrdiff_t pitch, int width, int height, int bpp,
                     const uint32_t* palette, uint32_t* out, std::ptrdiff_t out_pitch);

}  // namespace tublo::ddraw
