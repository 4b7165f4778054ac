// Contact sheet and sample screen (see preview.h). The sample level is a fixed 20x15 grid
// in level-file characters so it reads like a real level; sprites are drawn in the
// game's frame order: background, player, monsters, bullets, status bar, text, pickups.
#include "preview.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace art {

namespace {

// '0'-'9', 'a', 'b' are tile codes 0-11, as in the level file.
const char* const kLevel[15] = {
    "00000000000000000000", "00000000000000000000", "00056000000000000560", "00000000000000000000",
    "00000000000000000000", "00000000000056000000", "00000000000000000000", "00000000000000000000",
    "01230000000000000000", "00400000000bbbb00000", "00400000000000000000", "00400000000000012300",
    "00400789000000004789", "aaaaaaaaa000aaaaaaaa", "aaaaaaaaa000aaaaaaaa",
};

// x and y are the top-left corner on the screen in pixels; direction selects the column and frame
// the row of a 32x32 cell in the sprite sheet.
struct Sprite {
    int x, y, direction, frame;
};
// y = 384 is grid row 12, so the sprite's feet meet the ground that starts at row 13 (416). Moving
// anything here means checking it against kLevel.
const Sprite kPlayer = {160, 384, 1, 0};
// The second monster stands on the raised platform: 256 + 32 = 288, the top of grid row 9.
const Sprite kMonsters[] = {{448, 384, 0, 1}, {384, 256, 1, 0}};
// Height 399 is the player's top edge, 384, plus the muzzle's row 15, so the shots line up with
// the gun.
const int kBullets[][2] = {{210, 399}, {260, 399}, {310, 399}};
// type is the column in the pickup sheet, whose 224 pixels hold seven cells, 0 to 6.
struct Pickup {
    int x, y, type;
};
// Each of the seven types appears once, so the sample shows the whole sheet.
const Pickup kPickups[] = {{352, 256, 0}, {416, 256, 3}, {96, 384, 4}, {608, 384, 5},
                           {576, 320, 6}, {448, 256, 1}, {256, 384, 2}};

// The font sheet has 16 cells to a row, starting at the space character. 'A' is 65, so its cell is
// 33: column 1, row 2, pixel (16,32). Anything outside 32-126 takes the last cell, 95; the cast to
// unsigned char keeps bytes above 127 from turning negative.
void text(Image& dst, const Image& font, int x, int y, const char* s) {
    for (int i = 0; s[i]; ++i) {
        int c = (unsigned char)s[i];
        int cell = (c >= 32 && c <= 126) ? c - 32 : 95;
        blit(dst, x + 16 * i, y, font, cell % 16 * 16, cell / 16 * 16, 16, 16, true);
    }
}

// Compares squared distances in RGB, which order the same way as true distances. On a tie the
// earliest entry wins, and a colour that is in the table maps to itself. The table must not be
// empty, as t[0] is the fallback.
Rgb nearest(const ColourTable& t, Rgb c) {
    std::size_t best = 0;
    long best_d = -1;
    for (std::size_t k = 0; k < t.size(); ++k) {
        long dr = red(c) - red(t[k]), dg = green(c) - green(t[k]), db = blue(c) - blue(t[k]);
        long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) best = k, best_d = d;
    }
    return t[best];
}

// Draws the line one pixel outside the rectangle, so the picture within keeps its edge pixels.
// Parts off dst are dropped.
void frame(Image& dst, int x0, int y0, int w, int h, Rgb c) {
    for (int x = x0 - 1; x <= x0 + w; ++x) {
        if (dst.inside(x, y0 - 1)) dst.at(x, y0 - 1) = c;
        if (dst.inside(x, y0 + h)) dst.at(x, y0 + h) = c;
    }
    for (int y = y0 - 1; y <= y0 + h; ++y) {
        if (dst.inside(x0 - 1, y)) dst.at(x0 - 1, y) = c;
        if (dst.inside(x0 + w, y)) dst.at(x0 + w, y) = c;
    }
}

// Draws sheet at 3x with grid lines between cells of cw x ch; returns the height used.
int board(Image& dst, int x0, int y0, const Image& sheet, int cw, int ch) {
    // The magnification is also assumed by contact_sheet(), which multiplies widths by 3 itself;
    // change both together.
    const int k = 3;
    for (int y = 0; y < sheet.height * k; ++y)
        for (int x = 0; x < sheet.width * k; ++x)
            if (dst.inside(x0 + x, y0 + y)) dst.at(x0 + x, y0 + y) = sheet.at(x / k, y / k);
    // Grid lines go on after the pixels and cover the first magnified row or column of each cell.
    // The closing line falls just past the sheet, which is why the height returned has one extra
    // pixel.
    const Rgb grid = rgb(255, 0, 255);
    for (int gx = 0; gx <= sheet.width; gx += cw)
        for (int y = 0; y < sheet.height * k; ++y)
            if (dst.inside(x0 + gx * k, y0 + y)) dst.at(x0 + gx * k, y0 + y) = grid;
    for (int gy = 0; gy <= sheet.height; gy += ch)
        for (int x = 0; x < sheet.width * k; ++x)
            if (dst.inside(x0 + x, y0 + gy * k)) dst.at(x0 + x, y0 + gy * k) = grid;
    return sheet.height * k + 1;
}

}  // namespace

// Later blits cover earlier ones, so the order of the steps is the stacking order.
Image sample_screen(const Sheets& s, const ColourTable& palette) {
    Image scr(640, 480);
    for (int row = 0; row < 15; ++row)
        for (int col = 0; col < 20; ++col) {
            char c = kLevel[row][col];
            // Turns a level character into a tile column: '7' gives 7 and 'b' gives 11, whose
            // picture starts at x = 352.
            int t = c >= 'a' ? c - 'a' + 10 : c - '0';
            blit(scr, col * 32, row * 32, s.tiles, t * 32, 0, 32, 32, false);
        }
    blit(scr, kPlayer.x, kPlayer.y, s.player, 32 * kPlayer.direction, 32 * kPlayer.frame, 32, 32, true);
    for (const Sprite& m : kMonsters)
        blit(scr, m.x, m.y, s.monster, 32 * m.direction, 32 * m.frame, 32, 32, true);
    for (const auto& b : kBullets) blit(scr, b[0], b[1], s.player, 0, 15, 2, 2, false);
    // Status cells are 16 pixels wide: cell 0 repeats ten times from the left edge, then cells 1
    // to 4 run from 512 to 575, where the number begins.
    for (int i = 0; i < 10; ++i) blit(scr, 16 * i, 0, s.status, 0, 0, 16, 16, true);
    for (int i = 0; i < 3; ++i) blit(scr, 512 + 16 * i, 0, s.status, 16 + 16 * i, 0, 16, 16, true);
    blit(scr, 560, 0, s.status, 64, 0, 16, 16, true);
    text(scr, s.font, 576, 0, "15");
    text(scr, s.font, 152, 96, "Tublo: Level 1!");
    text(scr, s.font, 120, 128, "Score 0123456789");
    text(scr, s.font, 0, 460, "FPS:60");
    for (const Pickup& p : kPickups) blit(scr, p.x, p.y, s.pickups, 32 * p.type, 0, 32, 32, true);
    // Runs last so that every pixel, whichever sheet it came from, ends up as a palette colour.
    for (Rgb& c : scr.px) c = nearest(palette, c);
    return scr;
}

Image contact_sheet(const Sheets& s, const ColourTable& palette) {
    const int margin = 12;
    // The width is that of the tile sheet at 3x plus both margins. The height is just a generous
    // working size, cut down at the end; a layout taller than this would lose its bottom.
    Image out(384 * 3 + 2 * margin, 2000, rgb(96, 96, 104));
    struct Entry {
        const Image* img;
        int cw, ch;
    } entries[] = {{&s.tiles, 32, 32},  {&s.player, 32, 32},  {&s.monster, 32, 32}, {&s.icon32, 32, 32},
                   {&s.icon16, 16, 16}, {&s.pickups, 32, 32}, {&s.status, 16, 16},  {&s.font, 16, 16}};
    // Left to right, wrapping to a new row when a board would not fit.
    int x = margin, y = margin, row_h = 0;
    for (const Entry& e : entries) {
        // The first board of a row is never wrapped, otherwise one wider than the page would leave
        // an empty row above it. The tiles fill 12 to 1164 exactly, so the player board moves to
        // the next row.
        if (x > margin && x + e.img->width * 3 > out.width - margin) {
            x = margin;
            y += row_h + margin;
            row_h = 0;
        }
        int h = board(out, x, y, *e.img, e.cw, e.ch);
        row_h = h > row_h ? h : row_h;
        x += e.img->width * 3 + margin;
    }
    // Adds the last row's height, which the loop adds only on a wrap.
    y += row_h + 2 * margin;
    Image scr = sample_screen(s, palette);
    blit(out, margin, y, scr, 0, 0, 640, 480, false);
    frame(out, margin, y, 640, 480, rgb(255, 255, 255));
    // With the current sheets y is 748 here, so the final picture is 748 + 480 + 12 = 1240 pixels
    // high.
    Image cropped(out.width, y + 480 + margin, rgb(96, 96, 104));
    blit(cropped, 0, 0, out, 0, 0, out.width, cropped.height, false);
    return cropped;
}

void write_png(const std::string& path, const Image& img, bool black_transparent) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero. The same
    // branch handles a failed allocation: a null info skips the setjmp, which needs a valid png.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        throw std::runtime_error("PNG encoding failed for " + path);
    }
    png_init_io(png, f);
    // Sets both the row's size and the step between pixels, so it must agree with the colour type
    // given in the header.
    const int channels = black_transparent ? 4 : 3;
    png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8,
                 black_transparent ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(img.width) * channels);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            Rgb c = img.at(x, y);
            png_byte* p = &row[std::size_t(x) * channels];
            p[0] = png_byte(red(c));
            p[1] = png_byte(green(c));
            p[2] = png_byte(blue(c));
            // Alpha is all or nothing; there are no half-transparent edges.
            if (black_transparent) p[3] = c == kBlack ? 0 : 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

}  // namespace art
