// Renders a Song with the synthesiser's own voices (pulse lead, triangle bass, soft
// triangle pads, noise drums) into raw mono samples at `rate`. Called by tublo-sfx
// for the music WAV; the whole piece is rendered in memory (a few MB of doubles).
#pragma once

#include <cstdint>
#include <vector>

#include "song.h"

namespace sfx {

std::vector<double> render_song(const Song& song, uint32_t rate);

}  // namespace sfx
