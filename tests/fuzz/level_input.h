// The level file's fuzz targets (levelfile, levelstart, levelcheck): each input starts on a
// fresh layer and host in the scratch folder, and the level file's view goes with it, so what
// one input allocates it frees and libFuzzer has no reason to run it again looking for a leak.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/views.h"
#include "fuzz_support.h"
#include "headless.h"
#include "layer.h"

namespace fuzz {

// The input as a level file, on a fresh layer.
inline std::string fresh_level_input(const uint8_t* data, size_t size) {
    scratch();
    headless::reset();
    tublo::reset_layer();
    return std::string(reinterpret_cast<const char*>(data), size);
}

// At the end of an input: the views the loads set up are freed.
inline void end_level_input() { tublo::files::clear_views(); }

}  // namespace fuzz
