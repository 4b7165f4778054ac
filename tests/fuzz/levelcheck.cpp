// libFuzzer target: the input is levels.dat, checked by tublo-level check without playing.
// The check holds its reader to the game's loader on every level as it goes and must find
// no disagreement, whatever the bytes; every message it builds runs under the sanitizers.
// Aborts on a disagreement.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check.h"
#include "level_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::fresh_level_input(data, size);
    if (!level_tool::check_levels(file, false).disagreement.empty()) std::abort();
    fuzz::end_level_input();
    return 0;
}
