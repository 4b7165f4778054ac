// libFuzzer target: the input is levels.dat, read by tublo-level's checker and by the --level
// start option. The checker's reader (tools/level/level_rows.h, on the layer's scan) must
// agree with the game's own loader on the level count and on every level 0 to 9: whether it
// loads, and the grid, LevelLength, monsters and pickups it leaves. Each start level the
// option accepts must load, level after level, as the game loads the real file from there.
// Then the whole check (without playing) runs and must find no disagreement. Aborts on any.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CONFIG.h"
#include "check.h"
#include "fuzz_support.h"
#include "headless.h"
#include "layer.h"
#include "level_rows.h"
#include "tublo.h"
#include "win32/level_start.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::scratch();
    headless::reset();
    tublo::reset_layer();
    const std::string file(reinterpret_cast<const char*>(data), size);
    const tublo::levels::Scan scan = tublo::levels::scan(file);

    level_tool::load_with_game(file, 0);
    if (GetNumberofLevels() != scan.last_level()) std::abort();
    level_tool::Loaded real[10];
    for (int k = 0; k <= 9; ++k) {
        real[k] = level_tool::load_with_game(file, k);
        if (real[k].ok != scan.loads(k)) std::abort();
        if (real[k].ok && !(real[k] == level_tool::expected(level_tool::read_rows(scan, k)))) std::abort();
    }

    // Each level of a started file loads as the real one's, counted on from the start.
    for (int n = 0; n <= 9; ++n) {
        const std::optional<std::string> started = tublo::levels::from_level(file, n, nullptr);
        if (!started) continue;
        if (!scan.loads(n) || n > scan.last_level()) std::abort();
        bool played = true;  // the game gets to level n + j of the real file
        for (int j = 0; n + j <= 9; ++j) {
            const level_tool::Loaded level = level_tool::load_with_game(*started, j);
            played = played && real[n + j].ok && n + j <= scan.last_level();
            if (level.ok != played) std::abort();
            if (played && !(level == real[n + j])) std::abort();
        }
        level_tool::load_with_game(*started, 0);
        if (GetNumberofLevels() != scan.last_level() - n) std::abort();
    }

    if (!level_tool::check_levels(file, false).disagreement.empty()) std::abort();
    return 0;
}
