// libFuzzer target: the input is levels.dat. The level count, then two of the numbers a
// header can name, loaded as GameInit loads them: one the file has no header for (the
// loader walks the whole file, passing every header, and fails) and the one its last
// header names (the walk passes the headers before it), which is then played for 24 ticks
// with the player walking right, jumping and firing, monsters and pickups at work. The
// other numbers would only walk the same file again through the same code.
#include <cstdlib>
#include <cstring>

#include "CONFIG.h"
#include "fuzz_support.h"
#include "headless.h"
#include "tublo.h"
#include "world_setup.h"

namespace {

constexpr int kTicks = 24;

// The level numbers the file's headers name, as Load_Level reads them: the data as text
// mode gives it (carriage returns dropped, nothing from a 0x1A on), each '!' followed by
// the byte that is its number (a digit; anything else reads as 0), the search for the next
// '!' going on after that byte. -1 for the last when there is no header.
struct Headers {
    bool named[10] = {};
    int last = -1;
};

Headers headers_of(const uint8_t* data, size_t size) {
    Headers h;
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0x1A, size));
    if (!end) end = data + size;
    for (const uint8_t* p = data; (p = static_cast<const uint8_t*>(std::memchr(p, '!', end - p)));) {
        do ++p;
        while (p < end && *p == '\r');
        if (p == end) break;
        const char number[2] = {static_cast<char>(*p++), '\0'};
        h.last = std::atoi(number);
        h.named[h.last] = true;
    }
    return h;
}

void load(int level) {
    std::memset(dungeon1, 0, sizeof dungeon1);
    player.currentlevel = level;
    GameInit();
    PlayerInit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file("levels.dat", data, size);
    world_setup::ResetProgram();
    NumLevels = GetNumberofLevels();
    const Headers headers = headers_of(data, size);
    // The walk past every header to the end of the file takes the same way for every input:
    // the inputs whose last byte is odd, half of them, take it; libFuzzer keeps its coverage
    // with them and the other half cost one walk less.
    if (size > 0 && (data[size - 1] & 1)) {
        for (int level = 0; level <= 9; ++level) {
            if (headers.named[level]) continue;
            load(level);
            break;
        }
    }
    if (headers.last < 0) return 0;
    load(headers.last);
    player.active = true;
    weapons[0].active = true;
    weapons[0].ammo = 50;
    headless::set_key(VK_RIGHT, true);
    for (int tick = 0; tick < kTicks; ++tick) {
        headless::set_key(VK_SPACE, tick % 2 == 0);
        headless::set_key(VK_UP, tick % 5 == 0);
        GameTick();
        if (GameState != 2 && GameState != 1) break;  // the game was ended by the tick
    }
    headless::release_all_keys();
    return 0;
}
