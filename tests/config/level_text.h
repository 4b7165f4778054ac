// Builds the text of one level of levels.dat for the loader tests: a header line and three
// blocks of 15 rows (tiles, monsters, pickups), each row ending in a line feed.
#pragma once
#include <string>
#include <vector>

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
