// tublo-level new: a level file of one level, ready to be edited and played: sky, grass on
// row 13 and stone on row 14 the whole width, nothing placed, a comment naming the codes.
#pragma once
#include <string>

namespace level_tool {

constexpr int kNarrowest = 21;  // one screen of 20 columns and the one the view scrolls into
constexpr int kWidest = 100;    // the grid's columns

// The file's text for a level `width` columns wide (kNarrowest to kWidest).
std::string new_level_file(int width);

}  // namespace level_tool
