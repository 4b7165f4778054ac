// The committed artwork: tublo-art rebuilds resources/ byte for byte from tools/art/src,
// and the sheets, icon and resource script keep the rules the game and the 8-bit display
// depend on (sizes, encoding, colour tables, transparency, the bullet patch, the font).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "bmp_reader.h"
#include "run_program.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

using tublo_test::read_bytes;

const std::string kRes = TUBLO_RESOURCES;

// The compression field holds the header's biCompression number: 1 is BI_RLE8, 0 is BI_RGB.
struct Expect {
    const char* file;
    int width, height, compression;
};
// Sizes are in pixels. The colour table test also looks these files up by name in a map, so a
// dropped row would insert an empty table there and fail the 256-entry check.
const Expect kSheets[] = {{"tiles.bmp", 384, 32, 1},  {"player.bmp", 128, 64, 1},  {"monster.bmp", 64, 64, 1},
                          {"status.bmp", 112, 16, 1}, {"pickups.bmp", 224, 32, 1}, {"font.bmp", 256, 96, 0}};
// The sheets plus the icon and the script, since the rebuild test compares each of them byte for
// byte.
const char* const kBuilt[] = {"tiles.bmp",   "player.bmp", "monster.bmp", "status.bmp",
                              "pickups.bmp", "font.bmp",   "tublo.ico",   "tublo.rc"};

// gtest's ASSERT macros need a void function, so a failed read is recorded with EXPECT and the
// sheet is returned as far as read_sheet had filled it.
Sheet load(const std::string& file) {
    Sheet s;
    std::string error;
    EXPECT_TRUE(read_sheet(read_bytes(kRes + "/" + file), s, error)) << file << ": " << error;
    return s;
}

// The arguments reach the shell as they stand, so callers must quote paths themselves. Error
// output is dropped because one test provokes a failing build on purpose; callers judge by the
// exit code alone.
int run_tool(const std::string& args) {
    return tublo_test::run_shell(tublo_test::shell_quote(TUBLO_ART_EXE) + " " + args + " 2>/dev/null");
}

// These three split a 0xRRGGBB value, the form Sheet::rgb returns, into channels of 0 to 255.
int red(std::uint32_t c) { return int(c >> 16) & 255; }
int green(std::uint32_t c) { return int(c >> 8) & 255; }
int blue(std::uint32_t c) { return int(c) & 255; }

// The 8-bit display's colour match: least squared distance, ties to the lowest index.
std::size_t nearest(const std::vector<std::uint32_t>& pal, std::uint32_t c) {
    std::size_t best = 0;
    // A negative distance marks that no entry has been tried yet, so entry 0 is always taken
    // first.
    long best_d = -1;
    for (std::size_t k = 0; k < pal.size(); ++k) {
        long dr = red(c) - red(pal[k]), dg = green(c) - green(pal[k]), db = blue(c) - blue(pal[k]);
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison is what settles ties: if entries 4 and 9 are equally far away, 9
        // is not less than 4's distance and 4 stays.
        if (best_d < 0 || d < best_d) best = k, best_d = d;
    }
    return best;
}

// Compares colours, not indexes. The two agree because the colour table test demands that entry 0,
// and no other entry, is black.
bool cell_empty(const Sheet& s, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (s.rgb(x, y) != 0) return false;
    return true;
}

// Walks both cells at the same offset from their top left corners, (ax, ay) and (bx, by), and
// stops at the first pixel whose colour differs.
bool same_cells(const Sheet& s, int ax, int ay, int bx, int by, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (s.rgb(ax + x, ay + y) != s.rgb(bx + x, by + y)) return false;
    return true;
}

}  // namespace

TEST(Artwork, BuildReproducesTheCommittedFiles) {
    tublo_test::TempFolder folder;
    const std::string out = folder.path().string();
    // Fatal on failure, because without a finished build there is nothing worth comparing.
    ASSERT_EQ(run_tool("build \"" + out + "\""), 0);
    for (const char* f : kBuilt) {
        auto built = read_bytes(out + "/" + f), committed = read_bytes(kRes + "/" + f);
        // Two empty reads would compare equal, so the committed file must be shown to have content
        // first.
        EXPECT_FALSE(committed.empty()) << f;
        EXPECT_TRUE(built == committed) << f << " differs from resources/: run tublo-art build resources/";
    }
}

TEST(Artwork, BrokenSourceFailsWithoutWritingSheets) {
    tublo_test::TempFolder src_folder, out_folder;
    const std::string src = src_folder.path().string(), out = out_folder.path().string();
    // Works on a copy so that the committed sources stay untouched. The target folder already
    // exists, hence the overwrite option next to the recursive one.
    fs::copy(TUBLO_ART_SRC, src, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tool reads the file.
    std::ofstream(src + "/monster.txt", std::ios::app) << "map 0 0\n.Z?\nend\n";  // '?' is no colour
    EXPECT_NE(run_tool("--src \"" + src + "\" build \"" + out + "\""), 0);
    // The damage is in the monster source but the check is on the tiles sheet: one bad source must
    // stop the output of the other sheets too.
    EXPECT_FALSE(fs::exists(out + "/tiles.bmp"));
}

TEST(Artwork, SheetsAreEightBitWithRealRunLengthEncoding) {
    for (const Expect& e : kSheets) {
        SCOPED_TRACE(e.file);
        Sheet s = load(e.file);
        EXPECT_EQ(s.width, e.width);
        EXPECT_EQ(s.height, e.height);
        EXPECT_EQ(s.compression, e.compression);
        if (e.compression == 1) {
            // The reader counts a repeat run only from two pixels up, so a sheet stored purely as
            // one-pixel runs fails here.
            EXPECT_GT(s.encoded_runs, 0);
            EXPECT_GT(s.absolute_runs, 0);
            // Must beat one byte per pixel: tiles.bmp has 384 * 32 = 12288 pixels, so its data has
            // to be at most 12287 bytes.
            EXPECT_LT(s.size_image, std::uint32_t(s.width * s.height));
        }
    }
}

TEST(Artwork, ColourTablesAreSharedAndDistinctAsTheGameExpects) {
    std::map<std::string, std::vector<std::uint32_t>> t;
    for (const Expect& e : kSheets) t[e.file] = load(e.file).table;
    EXPECT_EQ(t["player.bmp"], t["monster.bmp"]);
    EXPECT_EQ(t["status.bmp"], t["pickups.bmp"]);
    // One sheet stands for each sharing pair, since the two checks above have tied the partners
    // together. The loops then compare each of the six pairs once.
    const char* own[] = {"tiles.bmp", "player.bmp", "status.bmp", "font.bmp"};
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) EXPECT_NE(t[own[a]], t[own[b]]) << own[a] << " vs " << own[b];
    for (auto& [file, table] : t) {
        ASSERT_EQ(table.size(), 256u);
        // Entry 0 is the transparent black. With black barred from entries 1 to 255, a pixel whose
        // colour is 0 must have index 0, which the other tests rely on.
        EXPECT_EQ(table[0], 0u) << file;
        for (std::size_t k = 1; k < 256; ++k) EXPECT_NE(table[k], 0u) << file << " entry " << k;
    }
    // The display palette: every entry distinct, so no colour has two homes.
    EXPECT_EQ(std::set<std::uint32_t>(t["tiles.bmp"].begin(), t["tiles.bmp"].end()).size(), 256u);
}

TEST(Artwork, EveryColourSurvivesTheDisplayPalette) {
    // The tiles' table doubles as the display palette against which the other sheets are matched.
    const std::vector<std::uint32_t> pal = load("tiles.bmp").table;
    for (const Expect& e : kSheets) {
        Sheet s = load(e.file);
        // Gathering distinct colours first means the 256-entry search runs once per colour instead
        // of once per pixel.
        std::set<std::uint32_t> colours;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) colours.insert(s.rgb(x, y));
        for (std::uint32_t c : colours) {
            std::size_t k = nearest(pal, c);
            EXPECT_EQ(pal[k], c) << e.file << std::hex << " colour " << c;
            if (c != 0) {
                // Guards the near-blacks: 0x010101 lies at squared distance 3 from black, so
                // without a closer palette entry it would land on index 0.
                EXPECT_NE(k, 0u) << e.file << std::hex << " colour " << c << " would turn transparent";
            }
        }
    }
}

TEST(Artwork, TransparencyTilesAndTheBulletPatch) {
    Sheet tiles = load("tiles.bmp");
    // ASSERT stops at the first black pixel, so one bad tile does not print thousands of failures.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 384; ++x)
            ASSERT_NE(tiles.rgb(x, y), 0u) << "tiles are opaque: black at " << x << "," << y;
    Sheet player = load("player.bmp");
    // The patch is the 2 by 2 block at columns 0 and 1, rows 15 and 16, the left edge at
    // mid-height of the first 32-pixel cell.
    for (int y = 15; y < 17; ++y)
        for (int x = 0; x < 2; ++x) {
            std::uint32_t c = player.rgb(x, y);
            // The blue limit is what rules out white and grey: 0xFFA500 has channels 255, 165 and
            // 0 and passes, while 0xFFFFFF fails on blue.
            EXPECT_TRUE(red(c) >= 200 && green(c) >= 100 && blue(c) < 128)
                << "bullet pixel " << x << "," << y << " is not yellow/orange";
        }
    // Every shown sprite cell has a picture and a transparent surround.
    struct Cells {
        const char* file;
        int cols, rows, size;
    } sprites[] = {{"player.bmp", 2, 2, 32},
                   {"monster.bmp", 2, 2, 32},
                   {"pickups.bmp", 7, 1, 32},
                   {"status.bmp", 7, 1, 16}};
    for (const Cells& c : sprites) {
        Sheet s = load(c.file);
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.cols; ++k) {
                EXPECT_FALSE(cell_empty(s, k * c.size, r * c.size, c.size, c.size))
                    << c.file << " cell " << k << "," << r;
                // The top right pixel stands for the surround. For cell 1 of a 32-pixel sheet that
                // is x = 32 + 31 = 63.
                EXPECT_EQ(s.rgb(k * c.size + c.size - 1, r * c.size), 0u)
                    << c.file << " cell " << k << "," << r;
            }
    }
}

TEST(Artwork, FontCellsFollowTheCharacterCodes) {
    Sheet f = load("font.bmp");
    // Sixteen glyphs per row, starting at the space, code 32. 'A' is 65, so 33 cells in: column 1,
    // row 2, at x = 16, y = 32.
    auto cx = [](int code) { return (code - 32) % 16 * 16; };
    auto cy = [](int code) { return (code - 32) / 16 * 16; };
    // This cell belongs to code 32 + 5 * 16 + 15 = 127, just past the last printable character, so
    // the glyph loop below never reaches it.
    EXPECT_TRUE(cell_empty(f, 240, 80, 16, 16)) << "row 5 column 15 must be empty";
    EXPECT_TRUE(cell_empty(f, cx(' '), cy(' '), 16, 16));
    for (int c = 33; c < 127; ++c)
        EXPECT_FALSE(cell_empty(f, cx(c), cy(c), 16, 16)) << "no glyph for " << char(c);
    for (int c = 'a'; c <= 'z'; ++c)
        EXPECT_TRUE(same_cells(f, cx(c), cy(c), cx(c - 32), cy(c - 32), 16, 16))
            << char(c) << " differs from its capital";
    // The cell is code 32 + 3 * 16 + 12 = 92. It must be drawn as a glyph of its own and not reuse
    // the slash.
    EXPECT_FALSE(same_cells(f, 192, 48, cx('/'), cy('/'), 16, 16)) << "the backslash (row 3, column 12)";
    // Ink is white to light grey; anything else is a dark shadow, never black.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 256; ++x) {
            std::uint32_t c = f.rgb(x, y);
            // Equal channels make it a grey, and 170 is the floor for ink. A shadow stays under 80
            // in each channel, so no colour can be both.
            bool ink = red(c) == green(c) && green(c) == blue(c) && red(c) >= 170;
            bool shadow = c != 0 && red(c) < 80 && green(c) < 80 && blue(c) < 80;
            EXPECT_TRUE(c == 0 || ink || shadow) << std::hex << c << " at " << std::dec << x << "," << y;
        }
    // Every stroke is ringed: each of an ink pixel's eight neighbours is ink or the dark
    // outline, never transparent, so no tile's colour can touch a stroke and join it.
    std::string unringed;
    for (int c = 33; c < 127; ++c) {
        bool ringed = true;
        for (int y = cy(c); y < cy(c) + 16; ++y)
            for (int x = cx(c); x < cx(c) + 16; ++x) {
                // Red alone identifies ink here, because the check above leaves no other kind of
                // pixel with red of 170 or more.
                if (red(f.rgb(x, y)) < 170) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        const bool inside = nx >= cx(c) && ny >= cy(c) && nx < cx(c) + 16 && ny < cy(c) + 16;
                        // Ink on the cell's border counts as unringed, since its outer neighbour
                        // belongs to a different glyph. The centre offset (0, 0) tests the ink
                        // pixel itself and never fails.
                        if (!inside || f.rgb(nx, ny) == 0) ringed = false;
                    }
            }
        // Collecting the characters gives one failure that lists all offenders.
        if (!ringed) unringed += char(c);
    }
    EXPECT_EQ(unringed, "") << "glyphs whose ink touches a transparent pixel or the cell's edge";
    // Glyphs shade downwards: the top ink row of 'H' is brighter than its bottom one.
    int top = -1, bottom = -1;
    for (int y = cy('H'); y < cy('H') + 16; ++y) {
        // Samples the fourth column of the 'H' cell, at x = 128 + 3.
        std::uint32_t c = f.rgb(cx('H') + 3, y);
        // The first ink row fills top; each later one overwrites bottom, which therefore ends with
        // the lowest ink row.
        if (red(c) >= 170) (top < 0 ? top : bottom) = red(c);
    }
    EXPECT_GT(top, bottom);
}

TEST(Artwork, IconHoldsTwoMaskedPictures) {
    auto b = read_bytes(kRes + "/tublo.ico");
    // The 6-byte icon header plus two 16-byte directory entries must be there before any fixed
    // offset is read.
    ASSERT_GE(b.size(), 6u + 32);
    // Icon fields are little-endian, so the low byte comes first; u32 is built from two such
    // halves.
    auto u16 = [&](std::size_t at) { return unsigned(b[at] | b[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at) | u16(at + 2) << 16); };
    EXPECT_EQ(u16(0), 0u);
    EXPECT_EQ(u16(2), 1u);
    ASSERT_EQ(u16(4), 2u);
    const int sizes[] = {32, 16};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sizes[i]);
        // Directory entries follow the 6-byte header, so the second picture's entry starts at byte
        // 22.
        const std::size_t e = 6 + 16 * std::size_t(i);
        const int w = sizes[i];
        EXPECT_EQ(b[e], w);
        EXPECT_EQ(b[e + 1], w);
        const std::uint32_t size = u32(e + 8), at = u32(e + 12);
        // Widened to size_t before adding, so a huge offset and size cannot wrap round in 32 bits
        // and slip under the limit.
        ASSERT_LE(std::size_t(at) + size, b.size());
        EXPECT_EQ(u32(at), 40u);
        EXPECT_EQ(u32(at + 4), std::uint32_t(w));
        EXPECT_EQ(u32(at + 8), std::uint32_t(2 * w)) << "height counts the colour and mask halves";
        ASSERT_EQ(u16(at + 14), 32u);
        // Mask rows hold one bit per pixel, padded to 4 bytes: 32 pixels fill them, 16 pixels use
        // two. The large picture must so measure 40 + 4096 + 128 = 4264 bytes, the small one 40 +
        // 1024 + 64 = 1128.
        const std::size_t colour = at + 40, mask = colour + std::size_t(w) * w * 4, stride = 4;
        ASSERT_EQ(mask + stride * w, std::size_t(at) + size);
        int opaque = 0, transparent = 0;
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x) {
                std::size_t p = colour + (std::size_t(y) * w + x) * 4;
                // The leftmost pixel is the highest bit: x = 10 is in byte 1 under 0x80 >> 2 =
                // 0x20. A set bit means transparent.
                bool masked = b[mask + std::size_t(y) * stride + x / 8] & (0x80 >> (x % 8));
                // Pixel bytes run blue, green, red, alpha. Mask, black colour and zero alpha must
                // agree, so either way of drawing the icon gives the same shape.
                bool black = !b[p] && !b[p + 1] && !b[p + 2];
                EXPECT_EQ(masked, black) << x << "," << y;
                EXPECT_EQ(b[p + 3], masked ? 0 : 255) << x << "," << y;
                (masked ? transparent : opaque)++;
            }
        EXPECT_GT(opaque, w * w / 4);
        EXPECT_GT(transparent, 0);
    }
}

TEST(Artwork, ResourceScriptNamesEveryFile) {
    std::ifstream in(kRes + "/tublo.rc");
    ASSERT_TRUE(in);
    std::map<std::string, std::pair<std::string, std::string>> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("//", 0) == 0 || line.empty()) continue;
        std::istringstream is(line);
        std::string name, type, file;
        ASSERT_TRUE(is >> name >> type >> file) << line;
        // More than two characters means there is a name between the quotes.
        ASSERT_TRUE(file.size() > 2 && file.front() == '"' && file.back() == '"') << line;
        entries[name] = {type, file.substr(1, file.size() - 2)};
    }
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"IDB_BACKGROUND_TILES", {"BITMAP", "tiles.bmp"}},
        {"IDB_PLAYER_SPRITES", {"BITMAP", "player.bmp"}},
        {"IDB_MONSTER_SPRITES", {"BITMAP", "monster.bmp"}},
        {"IDB_STATUS_SPRITES", {"BITMAP", "status.bmp"}},
        {"IDB_PICKUP_SPRITES", {"BITMAP", "pickups.bmp"}},
        {"IDB_FONT", {"BITMAP", "font.bmp"}},
        {"300", {"ICON", "tublo.ico"}}};
    // Comparing whole maps catches an extra entry as well as a missing or altered one.
    EXPECT_EQ(entries, expected);
    for (auto& [name, e] : entries) EXPECT_TRUE(fs::exists(kRes + "/" + e.second)) << e.second;
}
