// What the runner writes: the world state as JSON, the last shown frame as a PNG and the
// mixed audio as a WAV. Each returns false (after saying why on stderr) when it cannot.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace replay {

bool write_state(const std::string& path, uint64_t frame);
bool write_shot(const std::string& path, const uint32_t* xrgb);  // 640x480; null: black
bool write_audio(const std::string& path, const std::vector<int16_t>& stereo44k);

}  // namespace replay
