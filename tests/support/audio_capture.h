// What the headless host's mixer played: the audio mixed while the virtual clock advances
// (44.1 stereo frames a millisecond, interleaved) and its loudest sample. For the layer's
// sound tests (DirectSound, the sequencer, the CD drive).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "headless.h"

namespace tublo_test {

// The audio mixed while the clock advances by `ms`, interleaved stereo.
inline std::vector<int16_t> listen(uint32_t ms) {
    const size_t before = headless::captured_audio().size();
    headless::advance_clock(ms);
    const auto& all = headless::captured_audio();
    return std::vector<int16_t>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

// The largest magnitude among frames [from_frame, to_frame) of either channel.
inline int peak(const std::vector<int16_t>& audio, size_t from_frame = 0, size_t to_frame = SIZE_MAX) {
    int p = 0;
    for (size_t i = 2 * from_frame; i < audio.size() && i < 2 * to_frame; ++i)
        p = std::max(p, std::abs(audio[i]));
    return p;
}

}  // namespace tublo_test
