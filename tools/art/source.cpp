// Parses the artwork sources described in source.h. Files are small, so each is read
// whole into lines first; every error names "file:line".
#include "source.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace art {

namespace {

// Line indices count from 0 in the code and from 1 in messages, as editors do; fail() makes the
// conversion, so callers pass the plain index.
struct Lines {
    std::string path;
    std::vector<std::string> text;
    [[noreturn]] void fail(std::size_t i, const std::string& why) const {
        throw std::runtime_error(path + ":" + std::to_string(i + 1) + ": " + why);
    }
};

Lines read_lines(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    Lines l{path, {}};
    std::string s;
    while (std::getline(in, s)) {
        // Drops the carriage return of files saved with Windows line ends. Left in, it would make
        // blank lines look non-empty, hide "end" from block() and count as a pixel in every map
        // row.
        if (!s.empty() && s.back() == '\r') s.pop_back();
        l.text.push_back(s);
    }
    return l;
}

// True for blank lines and comments. It must not see map or glyph rows, which may begin with '#';
// block() consumes those before the main loops get to them.
bool skippable(const std::string& s) {
    std::size_t p = s.find_first_not_of(" \t");
    return p == std::string::npos || s[p] == '#';
}

// Reads "<word> n n ..." into nums; false when the word does not match.
bool command(const std::string& s, const char* word, std::vector<int>& nums) {
    std::istringstream is(s);
    std::string w;
    // On a mismatch nums keeps its old contents, so callers look at it only after a true result.
    if (!(is >> w) || w != word) return false;
    nums.clear();
    // Reading stops at the first token that is not a number. The count is not judged here; callers
    // compare nums.size() with what the command needs.
    int n;
    while (is >> n) nums.push_back(n);
    return true;
}

// The rows of a map or glyph, from the line after `first` up to "end" or a blank line.
std::vector<std::string> block(const Lines& l, std::size_t& i) {
    std::vector<std::string> rows;
    // i belongs to the caller and is left on the line that ended the block, so the caller's own
    // ++i carries on after it.
    for (++i; i < l.text.size(); ++i) {
        const std::string& s = l.text[i];
        if (s.empty() || s == "end") break;
        // Equal widths let callers treat the block as a rectangle and check its bounds from the
        // first row alone.
        if (!rows.empty() && s.size() != rows[0].size()) l.fail(i, "row width differs from the first row");
        rows.push_back(s);
    }
    if (rows.empty()) l.fail(i, "empty block");
    return rows;
}

// '.' stands for transparent black and is handled apart, since the legend cannot contain black.
// The line number serves only the error message.
Rgb colour_of(const Lines& l, std::size_t line, const Legend& legend, char c) {
    if (c == '.') return kBlack;
    int k = legend.lookup(c);
    if (k < 0) l.fail(line, std::string("colour character '") + c + "' is not in the legend");
    return legend.colours[std::size_t(k)];
}

// A width of 0 marks a picture whose size line has not been read yet.
void need_size(const Lines& l, std::size_t i, const Image& img) {
    if (img.width == 0) l.fail(i, "\"size W H\" must come first");
}

// The rectangle has straight sides, so testing two opposite corners covers all of it. The last
// pixel is at x + w - 1: on a 384-wide sheet, x = 352 with w = 32 ends at 383 and passes.
void check_rect(const Lines& l, std::size_t i, const Image& img, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0 || !img.inside(x, y) || !img.inside(x + w - 1, y + h - 1))
        l.fail(i, "rectangle lies outside the sheet");
}

}  // namespace

// A linear search, short because a legend has at most 255 entries. load_legend() also uses it to
// refuse repeated characters.
int Legend::lookup(char c) const {
    for (std::size_t k = 0; k < chars.size(); ++k)
        if (chars[k] == c) return int(k);
    return -1;
}

void blit(Image& dst, int dx, int dy, const Image& src, int sx, int sy, int w, int h, bool keyed) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Clipping is done per pixel and on both pictures, so rectangles may hang over any
            // edge, including to negative coordinates.
            if (!src.inside(sx + x, sy + y) || !dst.inside(dx + x, dy + y)) continue;
            Rgb c = src.at(sx + x, sy + y);
            if (keyed && c == kBlack) continue;
            dst.at(dx + x, dy + y) = c;
        }
}

Legend load_legend(const std::string& path) {
    Lines l = read_lines(path);
    Legend g;
    for (std::size_t i = 0; i < l.text.size(); ++i) {
        const std::string& s = l.text[i];
        if (skippable(s)) continue;
        std::istringstream is(s);
        std::string ch, name;
        int r, gr, b;
        // The character is read as a string so that a longer word such as "ab" is refused instead
        // of being split.
        if (!(is >> ch >> r >> gr >> b) || ch.size() != 1) l.fail(i, "expected \"<char> r g b name\"");
        // The name is the rest of the line and may contain spaces.
        std::getline(is >> std::ws, name);
        if (r < 0 || r > 255 || gr < 0 || gr > 255 || b < 0 || b > 255) l.fail(i, "component out of 0-255");
        Rgb c = rgb(r, gr, b);
        if (c == kBlack) l.fail(i, "black is reserved for transparency");
        // '.' already means transparent, and a line starting with '#' is a comment.
        if (ch[0] == '.' || ch[0] == '#') l.fail(i, "'.' and '#' are reserved");
        if (g.lookup(ch[0]) >= 0) l.fail(i, "character used twice");
        // Each colour may have one entry only, so that a pixel's colour identifies its legend
        // entry.
        for (Rgb o : g.colours)
            if (o == c) l.fail(i, "colour listed twice");
        g.chars.push_back(ch[0]);
        g.colours.push_back(c);
        g.names.push_back(name);
    }
    // 255 colours plus the black entry fill a 256-entry colour table.
    if (g.colours.size() > 255) throw std::runtime_error(path + ": more than 255 colours");
    return g;
}

// Commands run from top to bottom on one picture, so later ones paint over earlier ones, and
// mirror or copy can use only what has been drawn above them.
Image load_sheet(const std::string& path, const Legend& legend) {
    Lines l = read_lines(path);
    Image img;
    std::vector<int> n;
    for (std::size_t i = 0; i < l.text.size(); ++i) {
        const std::string& s = l.text[i];
        if (skippable(s)) continue;
        // The number count is part of the test, so a known word with the wrong number of arguments
        // falls through to the "unknown line" error.
        if (command(s, "size", n) && n.size() == 2) {
            if (n[0] <= 0 || n[1] <= 0 || n[0] > 4096 || n[1] > 4096) l.fail(i, "bad size");
            img = Image(n[0], n[1]);
        } else if (command(s, "map", n) && n.size() == 2) {
            need_size(l, i, img);
            // block() moves i, so the map's own line is kept for the bounds error and for working
            // out the line of a bad character.
            std::size_t first = i;
            std::vector<std::string> rows = block(l, i);
            check_rect(l, first, img, n[0], n[1], int(rows[0].size()), int(rows.size()));
            for (std::size_t y = 0; y < rows.size(); ++y)
                for (std::size_t x = 0; x < rows[y].size(); ++x)
                    img.at(n[0] + int(x), n[1] + int(y)) = colour_of(l, first + 1 + y, legend, rows[y][x]);
        } else if ((command(s, "mirror", n) || command(s, "copy", n)) && n.size() == 6) {
            need_size(l, i, img);
            check_rect(l, i, img, n[0], n[1], n[2], n[3]);
            check_rect(l, i, img, n[4], n[5], n[2], n[3]);
            // Reads come from a snapshot, so source and target may overlap without copying pixels
            // already written.
            const Image src = img;
            // Both commands share this branch and nums does not say which one matched, so the word
            // is looked at again. Mirrored, a 32-wide cell fills column 0 from column 31.
            bool flip = s.compare(s.find_first_not_of(" \t"), 6, "mirror") == 0;
            for (int y = 0; y < n[3]; ++y)
                for (int x = 0; x < n[2]; ++x)
                    img.at(n[4] + x, n[5] + y) = src.at(n[0] + (flip ? n[2] - 1 - x : x), n[1] + y);
        } else {
            l.fail(i, "unknown line: " + s);
        }
    }
    if (img.width == 0) throw std::runtime_error(path + ": no size given");
    return img;
}

// Works in two stages: the whole file is read first, with glyph rows stored by character code, and
// drawing starts afterwards. The settings may therefore stand before or after the glyphs.
Image load_font(const std::string& path, const Legend& legend) {
    Lines l = read_lines(path);
    Image img;
    int cw = 16, ch = 16, scale = 1, ox = 0, oy = 0;
    std::vector<Rgb> ramp;
    Rgb shadow = kBlack, outline = kBlack;
    int sdx = 0, sdy = 0;
    std::vector<std::vector<std::string>> glyphs(128);
    std::vector<std::size_t> glyph_line(128);
    std::vector<int> n;
    for (std::size_t i = 0; i < l.text.size(); ++i) {
        const std::string& s = l.text[i];
        if (s.rfind("glyph ", 0) == 0) {
            std::string name = s.substr(6);
            int code = name == "space" ? ' ' : name.size() == 1 ? (unsigned char)name[0] : -1;
            // The space is refused as well: its cell stays black, which a keyed blit leaves out.
            if (code < 33 || code > 126) l.fail(i, "glyph must name one printable character");
            // Kept for the drawing stage, where i no longer points at the glyph.
            glyph_line[std::size_t(code)] = i;
            glyphs[std::size_t(code)] = block(l, i);
            continue;
        }
        if (skippable(s)) continue;
        if (command(s, "size", n) && n.size() == 2) {
            img = Image(n[0], n[1]);
        } else if (command(s, "cell", n) && n.size() == 2) {
            cw = n[0], ch = n[1];
        } else if (command(s, "scale", n) && n.size() == 1) {
            scale = n[0];
        } else if (command(s, "origin", n) && n.size() == 2) {
            ox = n[0], oy = n[1];
        } else if (s.rfind("shadow ", 0) == 0) {
            std::istringstream is(s.substr(7));
            std::string c;
            if (!(is >> c >> sdx >> sdy)) l.fail(i, "expected \"shadow <char> dx dy\"");
            // Black doubles as "none", so "shadow ." or no shadow line at all turns the shadow
            // off; outline works the same way.
            shadow = colour_of(l, i, legend, c[0]);
        } else if (s.rfind("outline ", 0) == 0) {
            std::istringstream is(s.substr(8));
            std::string c;
            if (!(is >> c)) l.fail(i, "expected \"outline <char>\"");
            outline = colour_of(l, i, legend, c[0]);
        } else if (s.rfind("ramp", 0) == 0) {
            // One colour for each glyph row, from the top down. Every new ramp line replaces the
            // previous one.
            std::istringstream is(s.substr(4));
            std::string c;
            ramp.clear();
            while (is >> c) ramp.push_back(colour_of(l, i, legend, c[0]));
        } else {
            l.fail(i, "unknown line: " + s);
        }
    }
    if (img.width == 0 || cw <= 0 || ch <= 0 || scale <= 0)
        throw std::runtime_error(path + ": size/cell/scale missing");
    const int columns = img.width / cw;
    for (int code = 33; code < 127; ++code) {
        // Lower-case letters are drawn with the capitals' rows: 'a' is 97, and 97 - 32 gives 65,
        // 'A'. Both cells get the same picture.
        int from = (code >= 'a' && code <= 'z') ? code - 32 : code;
        const std::vector<std::string>& rows = glyphs[std::size_t(from)];
        if (rows.empty()) continue;
        // Row y takes its ink from ramp[y], so a taller glyph would read past the end.
        if (rows.size() > ramp.size()) l.fail(glyph_line[std::size_t(from)], "glyph taller than the ramp");
        // cx and cy are where the glyph's first pixel goes, including the origin offset. With 16
        // columns of 16x16 cells, 'A' is cell 33: column 1, row 2, so (16 + ox, 32 + oy).
        int cx = (code - 32) % columns * cw + ox, cy = (code - 32) / columns * ch + oy;
        if (cy + ch - oy > img.height)
            l.fail(glyph_line[std::size_t(from)], "the sheet has no cell for this glyph");
        // Shadow first, then the ink over it, each pixel of the grid a scale x scale block.
        const int left = cx - ox, top = cy - oy;
        // Tests a whole block of side w against the cell, not the sheet, so that no glyph spills
        // into its neighbour.
        auto fits = [&](int px, int py, int w) {
            return px >= left && py >= top && px + w <= left + cw && py + w <= top + ch;
        };
        // Pass 0 draws the shadow and pass 1 the ink. With no shadow colour the loop starts at 1.
        for (int pass = shadow == kBlack ? 1 : 0; pass < 2; ++pass)
            for (std::size_t y = 0; y < rows.size(); ++y)
                for (std::size_t x = 0; x < rows[y].size(); ++x) {
                    if (rows[y][x] == '.') continue;
                    if (rows[y][x] != '#')
                        l.fail(glyph_line[std::size_t(from)] + 1 + y, "glyph rows hold only '#' and '.'");
                    int px = cx + int(x) * scale + (pass ? 0 : sdx),
                        py = cy + int(y) * scale + (pass ? 0 : sdy);
                    if (!fits(px, py, scale))
                        l.fail(glyph_line[std::size_t(from)], "glyph or its shadow does not fit its cell");
                    // At scale 2, grid column 3 covers pixels 6 and 7 from the glyph's left edge.
                    for (int a = 0; a < scale; ++a)
                        for (int b = 0; b < scale; ++b) img.at(px + b, py + a) = pass ? ramp[y] : shadow;
                }
        // The ring and the edge check below apply only when an outline colour is set; without one,
        // ink may touch the cell's border.
        if (outline == kBlack) continue;
        // The ring: every empty pixel of the cell that touches ink, sideways or corner to
        // corner, so a stroke reads against any tile, light or dark.
        const Image inked = img;
        // Ink is recognised by colour in the snapshot, so ring pixels just written to img do not
        // grow a second ring. Shadow does not count as ink, which lets the ring cover it where the
        // two meet. Neighbouring cells are ignored.
        auto is_ink = [&](int px, int py) {
            if (px < left || py < top || px >= left + cw || py >= top + ch) return false;
            const Rgb c = inked.at(px, py);
            return !(c == kBlack) && !(c == outline) && !(c == shadow);
        };
        for (int py = top; py < top + ch; ++py)
            for (int px = left; px < left + cw; ++px) {
                if (is_ink(px, py)) continue;
                bool touches = false;
                // The centre of the 3x3 square is included, harmlessly, since the pixel itself is
                // already known not to be ink.
                for (int dy = -1; dy <= 1 && !touches; ++dy)
                    for (int dx = -1; dx <= 1 && !touches; ++dx) touches = is_ink(px + dx, py + dy);
                if (touches) img.at(px, py) = outline;
            }
        // Ink on the cell's outermost pixels leaves no room for the ring on that side, so it is an
        // error rather than an outline with a gap.
        for (int py = top; py < top + ch; ++py)
            for (int px = left; px < left + cw; ++px)
                if ((px == left || py == top || px == left + cw - 1 || py == top + ch - 1) && is_ink(px, py))
                    l.fail(glyph_line[std::size_t(from)], "glyph and its outline do not fit its cell");
    }
    return img;
}

}  // namespace art
