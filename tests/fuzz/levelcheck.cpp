// libFuzzer target: the input is levels.dat, checked by tublo-level check without playing.
// The check holds its reader to the game's loader on every level as it goes and must find
// no disagreement, whatever the bytes; every message it builds runs under the sanitizers.
// Aborts on a disagreement.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check.h"
#include "files/views.h"
#include "fuzz_support.h"
#include "headless.h"
#include "layer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::scratch();
    headless::reset();
    tublo::reset_layer();
    const std::string file(reinterpret_cast<const char*>(data), size);
    if (!level_tool::check_levels(file, false).disagreement.empty()) std::abort();
    // The view of the file goes with the input: what one input allocates it frees, so
    // libFuzzer has no reason to run it again looking for a leak.
    tublo::files::clear_views();
    return 0;
}
