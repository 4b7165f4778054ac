// The game's sprite sheets as the program holds them (resources/ compiled in), decoded by
// the layer's own bitmap loading (LoadImageA, then GetPixel through a DC), so a picture made
// from them has the pixels the game shows at 32 bits per pixel. Black is see-through in all
// but the tiles, as the game's colour key makes it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace level_tool {

enum class Sheet { kTiles, kPlayer, kMonster, kPickups };

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row from the top
};

// The sheet, or an empty picture when the program's resources lack it.
Picture load_sheet(Sheet sheet);

// Copies the w x h cell at (sx, sy) of `from` to (dx, dy) of `to`, leaving out black pixels
// when `keyed`; what falls outside `to` is not drawn.
void draw_cell(const Picture& from, int sx, int sy, int w, int h, Picture* to, int dx, int dy, bool keyed);

}  // namespace level_tool
