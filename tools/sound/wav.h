// Finishing and encoding of synthesised sounds as canonical 44-byte-header PCM WAVs:
// the only layout the game's loader reads (RIFF, WAVE, a 16-byte fmt chunk, then data).
// Mono 16-bit only; called by tublo-sfx once per sound after rendering.
#pragma once

#include <cstdint>
#include <vector>

namespace sfx {

// Every sound, effects and music alike, peaks at -6 dBFS: an effect over the loudest music
// then still fits under full scale, and the MIDI music (the sequencer's gain) peaks there too.
constexpr double kPeak = 0.50118723362727224;  // -6 dBFS

// Takes out any DC, fades both ends (seconds) so the sound starts and stops without a
// click, and scales the loudest sample to kPeak. A silent buffer stays silent.
void finish(std::vector<double>& samples, uint32_t rate, double fade_in, double fade_out);

// The whole WAV file image: the 44-byte header and the samples as 16-bit little-endian.
std::vector<uint8_t> wav_image(const std::vector<double>& samples, uint32_t rate);

}  // namespace sfx
