// libFuzzer target: the input is levels.dat, started with --level N for one N picked from
// the input's size. The option accepts only a level the game loads and plays; each level of
// the file it makes must load, level after level, as the real file's levels from N on (as
// the checker's reader reads them, which levelfile holds to the game's loader), and the
// made file counts the levels from N to the real one's last. Aborts on any difference.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "CONFIG.h"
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
    // Not the size's last digit, which levelfile picks by: a size reaches another pair here.
    const int n = static_cast<int>(size / 10 % 10);
    const std::optional<std::string> started = tublo::levels::from_level(file, n, nullptr);
    if (!started) return 0;
    const tublo::levels::Scan scan = tublo::levels::scan(file);
    if (!scan.loads(n) || n > scan.last_level()) std::abort();

    bool played = true;  // the game gets to level n + j of the real file
    for (int j = 0; n + j <= 9; ++j) {
        const level_tool::Loaded level = level_tool::load_with_game(*started, j);
        played = played && scan.loads(n + j) && n + j <= scan.last_level();
        if (level.ok != played) std::abort();
        if (played && !(level == level_tool::expected(level_tool::read_rows(scan, n + j)))) std::abort();
    }
    level_tool::load_with_game(*started, 0);
    if (GetNumberofLevels() != scan.last_level() - n) std::abort();
    return 0;
}
