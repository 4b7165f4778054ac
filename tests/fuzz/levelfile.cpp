// libFuzzer target: the input is levels.dat, read by tublo-level's checker. The checker's
// reader (tools/level/level_rows.h, on the layer's scan) must agree with the game's own
// loader on the level count and on one level number, picked from the input's size: whether
// it loads, and the grid, LevelLength, monsters and pickups it leaves. Aborts on any
// difference. Each load walks the file from its start, so one number per input keeps the
// run fast; the mutations' changing sizes reach every number (levelstart and levelcheck
// hold the start option and the whole check). The seeds' replay in ordinary builds
// (TUBLO_FUZZ_REPLAY) checks every number of each seed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CONFIG.h"
#include "level_input.h"
#include "level_rows.h"
#include "tublo.h"

namespace {

void check_level(const std::string& file, const tublo::levels::Scan& scan, int k) {
    const level_tool::Loaded real = level_tool::load_with_game(file, k);
    if (GetNumberofLevels() != scan.last_level()) std::abort();
    if (real.ok != scan.loads(k)) std::abort();
    if (real.ok && !(real == level_tool::expected(level_tool::read_rows(scan, k)))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::fresh_level_input(data, size);
    const tublo::levels::Scan scan = tublo::levels::scan(file);

#ifdef TUBLO_FUZZ_REPLAY
    for (int k = 0; k <= 9; ++k) check_level(file, scan, k);
#else
    check_level(file, scan, static_cast<int>(size % 10));
#endif
    fuzz::end_level_input();
    return 0;
}
