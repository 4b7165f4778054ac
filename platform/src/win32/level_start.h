// The --levels FILE and --level N start options of tublo (and --level of tublo-replay): the
// level file the game reads as "levels.dat" when it is to start at level N, served by the
// layer (files/views.h) so that the game itself reads no command line and is not changed.
// Level N becomes level 0 (the title shows it, SPACE plays it), the levels the game would
// play after it follow as 1, 2..., and the closing message comes after the file's last
// level. Level N starts on an empty grid, as any first level does.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/level_file.h"

namespace tublo::levels {

// A level file whose levels 0, 1, 2... load exactly as the levels `numbers` (each of which
// loads) load from the scanned file, and which counts `count` levels: each level is copied
// as a clean header and its rows, every '!' in its title and rows made a blank (which
// nothing reads), and '!' are added at the end, where the header scan finds nothing. A level
// the file ends inside goes last, where the data ends again; nothing when two do.
std::optional<std::string> renumbered(const Scan& scan, const std::vector<int>& numbers, int count);

// The file played from level n on (see above): the game finds level n's header, then every
// level up to the file's last (NumLevels) while they load; where the game would quit at a
// missing level, it quits there too. Nothing, with the reason in `why` (when given), when the
// game cannot start at level n of `file`.
std::optional<std::string> from_level(std::string_view file, int n, std::string* why);

// Serves "levels.dat" from the file at `source` (empty: the levels.dat the search path
// finds), as it is, or as from_level gives it when `level` is 0 or more. Reads the file now
// and says why in `why` (naming the file) when it cannot be read or started at that level
// (false); then reads
// it afresh at each open, as the game would, so a file gone by then is missing. Called by
// the program entry after the search path is set, before WinMain.
bool serve_levels(const std::string& source, int level, std::string* why);

}  // namespace tublo::levels
