// A small Standard MIDI File writer: format 1, a tempo track and one track per part,
// General MIDI programs, drums on channel 10. Called by tublo-sfx to write TUBLO.MID.
#pragma once

#include <cstdint>
#include <vector>

#include "song.h"

namespace sfx {

constexpr int kTicksPerQuarter = 480;

std::vector<uint8_t> midi_image(const Song& song);

// Appends `value` (0..0x0FFFFFFF) as a MIDI variable-length quantity.
void put_vlq(std::vector<uint8_t>& out, uint32_t value);

}  // namespace sfx
