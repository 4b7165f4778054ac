// The copy loops of BltFast between two different surfaces, on bare pixel memory: BltFast
// runs them, and the 32-bit flipping chain runs them again when it draws a page's picture
// afresh from the copies that made it (chain.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

namespace tublo::ddraw {

// Copies w x h pixels of `bytes` bytes each from `in` to `out` (rows `in_pitch` and
// `out_pitch` bytes apart, the two never overlapping); keyed, a source pixel whose bits
// under `mask` equal `key` (already cut to them) leaves the target's pixel as it is. The mask
// is the depth's colour bits (key_mask), or at 4 bytes any bits of the word.
void copy_pixels(uint8_t* out, std::ptrdiff_t out_pitch, const uint8_t* in, std::ptrdiff_t in_pitch, int w,
                 int h, int bytes, bool keyed, uint32_t key, uint32_t mask);

}  // namespace tublo::ddraw
