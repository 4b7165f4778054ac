// libFuzzer target: the input is levels.dat, started with --level N for one N picked from
// the input's size. The option accepts only a level the game loads and plays; level J of
// the file it makes (one J per input, picked likewise) must load as the real file's level
// N + J (as the checker's reader reads it, which levelfile holds to the game's loader) when
// the game gets there, and the made file counts the levels from N to the real one's last.
// Aborts on any difference. The seeds' replay in ordinary builds (TUBLO_FUZZ_REPLAY) checks
// every start and every level of each made file.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "CONFIG.h"
#include "level_input.h"
#include "level_rows.h"
#include "tublo.h"
#include "win32/level_start.h"

namespace {

// Start level n of `file`, and level j of the file the option makes.
void check_start(const std::string& file, int n, int j) {
    const std::optional<std::string> started = tublo::levels::from_level(file, n, nullptr);
    if (!started) return;
    const tublo::levels::Scan scan = tublo::levels::scan(file);
    if (!scan.loads(n) || n > scan.last_level()) std::abort();

    // The game gets to level j of the made file when every level of the real file from n
    // to it loads and is counted.
    bool played = true;
    for (int k = n; k <= n + j; ++k) played = played && scan.loads(k) && k <= scan.last_level();
    const level_tool::Loaded level = level_tool::load_with_game(*started, j);
    if (level.ok != played) std::abort();
    if (played && !(level == level_tool::expected(level_tool::read_rows(scan, n + j)))) std::abort();
    if (GetNumberofLevels() != scan.last_level() - n) std::abort();  // the made file, still served
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::fresh_level_input(data, size);
#ifdef TUBLO_FUZZ_REPLAY
    for (int n = 0; n <= 9; ++n)
        for (int j = 0; n + j <= 9; ++j) check_start(file, n, j);
#else
    // The size's tens, where levelfile takes its units: one size tries other numbers here;
    // the level of the made file by the size's hundreds.
    const int n = static_cast<int>(size / 10 % 10);
    check_start(file, n, static_cast<int>(size / 100 % (10 - n)));
#endif
    fuzz::end_level_input();
    return 0;
}
