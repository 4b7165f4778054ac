// levels.dat as the game's loader (Load_Level, GetNumberofLevels in game/CONFIG.cpp) reads
// it: the bytes its text-mode reads see, every '!' its header scan stops at, and for each
// level number the header and rows of the level that scan finds for it. Only reads; the
// game's own loader is what fills the grid, and the tests hold the two to each other. Used
// by the --level start option (level_start.h) and by tublo-level, which names positions.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tublo::levels {

constexpr int kLastNumber = 9;  // a header names its level with one digit
constexpr int kRows = 15;       // rows of each block: tiles, monsters, pickups
constexpr int kLevelRows = 3 * kRows;

// The file as the game's text-mode reads see it: every carriage return dropped, the data
// cut at the first 0x1A byte.
struct Text {
    std::string bytes;
    std::vector<size_t> raw;    // the offset in the file of each byte of `bytes`
    std::optional<size_t> cut;  // the offset of the 0x1A that ended the data
};

// A '!' the header scan stops at. The scan takes the byte after each '!' as the level
// number and goes on after it, so that byte is never itself a mark.
struct Mark {
    size_t at;   // index in Text::bytes
    int number;  // a digit gives its value, any other byte 0; -1 when the data ends after the '!'
};

// The level the loader finds for a number: the first mark that names it.
struct Level {
    int number = 0;
    size_t mark = 0;           // its '!'
    size_t title_begin = 0;    // the bytes after the number byte...
    size_t title_end = 0;      // ...up to the line feed ending the header (not included)
    bool header_ends = false;  // that line feed came: Load_Level reads the rows (else false)
    // Where each row the loader started reading begins: tiles 0-14, monsters 15-29, pickups
    // 30-44. A row runs to its line feed, or to the end of the data.
    std::vector<size_t> rows;
    bool complete = false;  // all 45 rows came with their line feeds
    size_t end = 0;         // just after the last byte the loader reads for the level
};

struct Scan {
    Text text;
    int exclamations = 0;     // every '!' of the data: GetNumberofLevels() is this less one
    std::vector<Mark> marks;  // in file order
    std::optional<Level> levels[kLastNumber + 1];
    // The last level the game plays before the closing message (NumLevels).
    int last_level() const { return exclamations - 1; }
    // Whether Load_Level(n) loads something: its header was found and ended.
    bool loads(int n) const { return n >= 0 && n <= kLastNumber && levels[n] && levels[n]->header_ends; }
};

Text text_of(std::string_view file);
Scan scan(std::string_view file);

}  // namespace tublo::levels
