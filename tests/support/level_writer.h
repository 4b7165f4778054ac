// The one level writer of the tests: the text of levels.dat, a level at a time (a header
// line and three blocks of 15 rows: tiles, monsters, pickups, each row ending in a line
// feed), and the flat levels the game tests and the frame benchmark play on.
#pragma once
#include <string>
#include <vector>

namespace tublo_test {

struct LevelText {
    std::string header;
    std::vector<std::string> tiles, monsters, pickups;

    // Level `number` whose 15 tile rows are `width` copies of `tile`, with nothing placed.
    explicit LevelText(int number = 0, int width = 100, char tile = '1')
        : header("!" + std::to_string(number) + " level\n"),
          tiles(15, std::string(width, tile)),
          monsters(15, std::string(width, '0')),
          pickups(15, std::string(width, '0')) {}

    std::string str() const {
        std::string out = header;
        for (const auto* block : {&tiles, &monsters, &pickups})
            for (const std::string& row : *block) out += row + "\n";
        return out;
    }
};

// A level file of `count` levels numbered 0 up, each `columns` wide: sky, grass-topped
// ground on row 13, stone on row 14, no monsters or pickups. Level n carries tile code
// n % 10 (scenery) in its top-left cell, so a test can tell which level is loaded.
inline std::string FlatLevels(int count, int columns = 100) {
    std::string text = "; test levels: flat ground, nothing on it\n";
    for (int n = 0; n < count; ++n) {
        LevelText level(n % 10, columns, '0');
        level.header = "!" + std::to_string(n % 10) + " flat\n";
        level.tiles[0][0] = static_cast<char>('0' + n % 10);
        level.tiles[13] = std::string(columns, 'a');
        level.tiles[14] = std::string(columns, 'b');
        text += level.str();
    }
    return text;
}

}  // namespace tublo_test
