// The checker's reader: the rows of one level of levels.dat byte by byte, as the game's
// loader takes them (a tile code, a monster or a pickup code takes a column, a line feed ends
// the row, any other byte is skipped), with where each byte stands in the file. Built on the
// layer's scan of the file (platform/src/win32/level_file.h). What the loader makes of the
// rows is expected(); load_with_game() is what the game's own loader makes, and check()
// holds the two to each other.
#pragma once
#include <climits>
#include <string>
#include <vector>

#include "win32/level_file.h"

namespace level_tool {

enum class Block { kTiles, kMonsters, kPickups };
const char* block_name(Block block);  // "tile", "monster", "pickup"

constexpr int kColumns = 100;       // the grid's columns; bytes past them take none
constexpr int kNoLength = INT_MIN;  // LevelLength when no tile row ended
constexpr int kMaxThings = 100;     // records in the monster and in the pickup table

struct Byte {
    size_t at;  // index in the scan's text bytes
    char value;
};

struct Row {
    Block block;
    int row;                    // 0 to 14 within its block
    size_t begin, end;          // its bytes; end is its line feed, or the end of the data
    bool ended;                 // a line feed ended it
    std::vector<Byte> columns;  // the bytes that take a column, past column 99 too
    std::vector<Byte> skipped;  // the bytes the loader skips
};

struct LevelRows {
    int number = 0;
    std::vector<Row> rows;  // every row the loader began, tiles first
    // The width the loader gives the level: the columns of the last tile row that ended
    // (at most 100); the game's LevelLength is this less 21. kNoLength + 21 when none ended.
    int width = kNoLength;
};

// The rows of level `number`, which must load (scan.loads(number)).
LevelRows read_rows(const tublo::levels::Scan& scan, int number);

// A monster or pickup as the loader places it.
struct Thing {
    int row, column;
    int kind;  // monster: direction 0 or 1; pickup: type 0 to 7
    bool operator==(const Thing& o) const { return row == o.row && column == o.column && kind == o.kind; }
};

// The world one load leaves, from a cleared grid and empty tables.
struct Loaded {
    bool ok = false;
    int grid[tublo::levels::kRows][kColumns] = {};
    int level_length = kNoLength;
    std::vector<Thing> monsters, pickups;  // in table order
    bool operator==(const Loaded& o) const;
};

// What the loader makes of the rows.
Loaded expected(const LevelRows& rows);

// What the game's loader (Load_Level in game/CONFIG.cpp) makes of level `number` of `file`,
// served to it as levels.dat. Changes the game's world tables.
Loaded load_with_game(const std::string& file, int number);

}  // namespace level_tool
