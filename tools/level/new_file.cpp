// The new level file of new_file.h.
#include "new_file.h"

namespace level_tool {

// Builds the text in file order: the comment, one header line, then 45 rows of equal width.
// `width` must not be negative.
std::string new_level_file(int width) {
    // The comment must hold no '!', because the first one ends it and starts the level's header.
    std::string out =
        "Tublo levels, made with tublo-level new. Each level is a header line (its number 0\n"
        "to 9 and a title), then 15 rows of tiles, 15 rows of monsters and 15 rows of pickups,\n"
        "one code a column, every row as wide as the level.\n"
        "Tiles: 0 sky, 1-3 palm top, 4 trunk, 5-6 cloud, 7-9 bush, a grass ground, b stone.\n"
        "Monsters: 0 none, 1 facing left, 2 facing right. Pickups: 0 none, 1 heart, 2 pistol,\n"
        "3 heavy gun, 4 rapid-fire gun, 5-7 rounds for them. The player starts in column 1 of\n"
        "row 12. Check a file with tublo-level check, play it with tublo-level play.\n"
        "!0 A new level\n";
    const std::string sky(width, '0');
    // Rows 0 to 12; grass and stone follow as 13 and 14.
    for (int row = 0; row < 13; ++row) out += sky + "\n";
    out += std::string(width, 'a') + "\n" + std::string(width, 'b') + "\n";
    // Fifteen monster rows and fifteen pickup rows, where '0' means none.
    for (int row = 0; row < 30; ++row) out += sky + "\n";
    return out;
}

}  // namespace level_tool
