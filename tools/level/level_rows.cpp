// The rows of a level byte by byte (see level_rows.h), what the loader makes of them, and
// what the game's own loader made of them.
#include "level_rows.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "CONFIG.h"
#include "files/views.h"
#include "tublo.h"

namespace level_tool {

// Splits a scanned level into rows of located bytes (read_rows), works out from them what loading
// should leave (expected), and runs the game's loader to see what it does leave (load_with_game).
// check_levels compares the two Loaded values and stops where they differ, so what expected keeps
// or drops has to match Load_Level. The loaded level stays in the globals, where check_level then
// tests its walls and ground.
const char* block_name(Block block) {
    switch (block) {
        case Block::kTiles:
            return "tile";
        case Block::kMonsters:
            return "monster";
        default:
            return "pickup";
    }
}

namespace {

// The bytes that take a column in each block.
bool takes_column(Block block, char c) {
    switch (block) {
        case Block::kTiles:
            return (c >= '0' && c <= '9') || c == 'a' || c == 'b';
        case Block::kMonsters:
            return c >= '0' && c <= '2';
        default:
            return c >= '0' && c <= '8';
    }
}

}  // namespace

// The scan must hold level `number`, as its entry is dereferenced unchecked; check_levels asks
// scan.loads first.
LevelRows read_rows(const tublo::levels::Scan& scan, int number) {
    const std::string& bytes = scan.text.bytes;
    const tublo::levels::Level& level = *scan.levels[number];
    LevelRows out;
    out.number = number;
    for (size_t i = 0; i < level.rows.size(); ++i) {
        Row row;
        // Blocks follow one another, 15 rows each: index 17 is row 2 of block 1.
        row.block = static_cast<Block>(i / tublo::levels::kRows);
        row.row = static_cast<int>(i % tublo::levels::kRows);
        row.begin = level.rows[i];
        const size_t feed = bytes.find('\n', row.begin);
        row.ended = feed != std::string::npos;
        row.end = row.ended ? feed : bytes.size();
        for (size_t at = row.begin; at < row.end; ++at)
            (takes_column(row.block, bytes[at]) ? row.columns : row.skipped).push_back(Byte{at, bytes[at]});
        // Each ended tile row overwrites the width, so the last one decides; a row cut off by the
        // end of the data leaves it alone.
        if (row.block == Block::kTiles && row.ended)
            out.width = std::min(static_cast<int>(row.columns.size()), kColumns);
        out.rows.push_back(std::move(row));
    }
    return out;
}

bool Loaded::operator==(const Loaded& o) const {
    return ok == o.ok && std::memcmp(grid, o.grid, sizeof grid) == 0 && level_length == o.level_length &&
           monsters == o.monsters && pickups == o.pickups;
}

Loaded expected(const LevelRows& rows) {
    Loaded out;
    out.ok = true;
    // A level 21 wide gives length 0, one 100 wide gives 79.
    if (rows.width != kNoLength) out.level_length = rows.width - 21;
    for (const Row& row : rows.rows) {
        const int columns = std::min(static_cast<int>(row.columns.size()), kColumns);
        for (int c = 0; c < columns; ++c) {
            const char v = row.columns[c].value;
            if (row.block == Block::kTiles) {
                out.grid[row.row][c] = v >= 'a' ? v - 'a' + 10 : v - '0';
            } else if (v != '0') {
                std::vector<Thing>& table = row.block == Block::kMonsters ? out.monsters : out.pickups;
                // Codes count from 1 as 0 means nothing here: '2' is stored as 1. Things go in by
                // row, then column, and the comparison depends on that order.
                if (static_cast<int>(table.size()) < kMaxThings) table.push_back(Thing{row.row, c, v - '1'});
            }
        }
    }
    return out;
}

Loaded load_with_game(const std::string& file, int number) {
    tublo::files::set_view("levels.dat", [file] { return std::optional<std::string>(file); });
    // Emptied first, so that nothing from the level loaded before passes for part of this one.
    std::memset(dungeon1, 0, sizeof dungeon1);
    for (monster_info& m : monsters) m.active = false;
    for (pickup_info& p : pickups) p.active = false;
    LevelLength = kNoLength;
    Loaded out;
    out.ok = Load_Level(number);
    std::memcpy(out.grid, dungeon1, sizeof out.grid);
    out.level_length = LevelLength;
    // Pixel positions are divided back into rows and columns, to compare with expected's.
    for (const monster_info& m : monsters)
        if (m.active) out.monsters.push_back(Thing{m.y / TILE_SIZE, m.x / TILE_SIZE, m.direction});
    for (const pickup_info& p : pickups)
        if (p.active) out.pickups.push_back(Thing{p.y / TILE_SIZE, p.x / TILE_SIZE, p.type});
    return out;
}

}  // namespace level_tool
