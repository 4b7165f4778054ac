// A fresh start for each test or run of WinMain: a new headless host (headless::reset) and
// then every part of the layer afresh on it (tublo::reset_layer), as a new process would
// find them. The host never resets the layer itself, so the two go together here.
#pragma once
#include "headless.h"
#include "layer.h"

namespace tublo_test {

inline void fresh_start() {
    headless::reset();
    tublo::reset_layer();
}

}  // namespace tublo_test
