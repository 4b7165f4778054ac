// tublo-level check: every problem of a levels.dat as the game loads it. What each level
// holds comes from the game's own loader; where it stands in the file (and what the loader
// skips without a word) from the checker's reader (level_rows.h), which must agree with the
// loader on every level or the check stops. Whether a level can be finished comes from
// playing it (finish.h). Runs the game's code on its globals: one check at a time.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace level_tool {

struct Problem {
    size_t at;  // offset in the file of the byte it is about (the file's size: its end)
    std::string message;
};

struct CheckResult {
    std::vector<Problem> problems;  // in file order
    std::string disagreement;       // not empty: the reader and the game's loader differ
};

// `play`: also play each level to find whether its right end can be reached (seconds per
// level); without it only what loading shows.
CheckResult check_levels(const std::string& file, bool play);

// "NAME:LINE:COLUMN: message" for each problem, lines and columns counted from 1 in the
// file as written; one pass over the file for problems in file order.
std::vector<std::string> located(const std::string& name, const std::string& file,
                                 const std::vector<Problem>& problems);

}  // namespace level_tool
