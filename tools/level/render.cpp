// Drawing a level whole (see render.h).
#include "render.h"

#include <algorithm>

#include "level_rows.h"
#include "tublo.h"

namespace level_tool {

// Loads the level with the game's own loader, then paints the cells into `out` from back to front,
// so later things cover earlier ones. `out` is left untouched when the level is refused.
bool render_level(const std::string& file, int number, Picture* out, std::string* why) {
    const Loaded level = load_with_game(file, number);
    if (!level.ok) {
        *why = "the game finds no level " + std::to_string(number) + " in it";
        return false;
    }
    // The loader's length is the width less 21, so -21 means no columns and is refused, while -20
    // gives one.
    if (level.level_length == kNoLength || level.level_length + 21 < 1) {
        *why = "level " + std::to_string(number) + " has no tile row with a column";
        return false;
    }
    // The cap keeps the loop below inside the grid's columns.
    const int width = std::min(level.level_length + 21, kColumns);
    const Picture tiles = load_sheet(Sheet::kTiles), player = load_sheet(Sheet::kPlayer),
                  monster = load_sheet(Sheet::kMonster), pickups = load_sheet(Sheet::kPickups);
    out->width = width * TILE_SIZE;
    out->height = LEVEL_ROWS * TILE_SIZE;
    // The size must be set before any draw_cell, which clips to it.
    out->pixels.assign(static_cast<size_t>(out->width) * out->height, 0);
    for (int r = 0; r < LEVEL_ROWS; ++r)
        for (int c = 0; c < width; ++c)
            draw_cell(tiles, TILE_SIZE * level.grid[r][c], 0, TILE_SIZE, TILE_SIZE, out, TILE_SIZE * c,
                      TILE_SIZE * r, false);
    // Every life starts at screen (32, 384) facing right, in its first walking frame.
    draw_cell(player, TILE_SIZE, 0, TILE_SIZE, TILE_SIZE, out, 32, 384, true);
    // The kind picks the cell: direction 1 is the second one in the sheet.
    for (const Thing& m : level.monsters)
        draw_cell(monster, TILE_SIZE * m.kind, 0, TILE_SIZE, TILE_SIZE, out, TILE_SIZE * m.column,
                  TILE_SIZE * m.row, true);
    // Type 7 has no cell in the sheet: the game never shows it.
    for (const Thing& p : level.pickups)
        if (p.kind < 7)
            draw_cell(pickups, TILE_SIZE * p.kind, 0, TILE_SIZE, TILE_SIZE, out, TILE_SIZE * p.column,
                      TILE_SIZE * p.row, true);
    return true;
}

}  // namespace level_tool
