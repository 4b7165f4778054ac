// An RGB picture held in memory while the art tool builds a sheet, plus the legend
// that names the game's colours. Pixels are 0xRRGGBB; 0 (black) is the transparent
// colour of every sprite sheet. Used by every part of tools/art.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace art {

using Rgb = std::uint32_t;  // 0xRRGGBB
constexpr Rgb kBlack = 0;

inline int red(Rgb c) { return int(c >> 16) & 255; }
inline int green(Rgb c) { return int(c >> 8) & 255; }
inline int blue(Rgb c) { return int(c) & 255; }
inline Rgb rgb(int r, int g, int b) { return Rgb(r) << 16 | Rgb(g) << 8 | Rgb(b); }

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> px;

    Image() = default;
    Image(int w, int h, Rgb fill = kBlack) : width(w), height(h), px(std::size_t(w) * h, fill) {}
    Rgb at(int x, int y) const { return px[std::size_t(y) * width + x]; }
    Rgb& at(int x, int y) { return px[std::size_t(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Copies the rectangle (sx, sy, w, h) of src onto dst at (dx, dy). With keyed set, black
// source pixels are left out, as the game's colour-keyed blits do. Parts off dst are cut.
void blit(Image& dst, int dx, int dy, const Image& src, int sx, int sy, int w, int h, bool keyed);

// The game's colours in the order of the tile sheet's colour table (entries 1 on), each
// with the one character that stands for it in the pixel maps.
struct Legend {
    std::vector<char> chars;
    std::vector<Rgb> colours;
    std::vector<std::string> names;
    int lookup(char c) const;  // index into colours, or -1
};

}  // namespace art
