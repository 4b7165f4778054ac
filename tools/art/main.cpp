// tublo-art: builds the game's artwork (resources/*.bmp, tublo.ico, tublo.rc) from the
// editable sources in tools/art/src, and renders previews of it as PNG.
//   tublo-art [--src DIR] build OUTDIR     write the eight resource files into OUTDIR
//   tublo-art [--src DIR] sheet OUT.png    contact sheet of every sheet plus a sample screen
//   tublo-art [--src DIR] screen OUT.png   the sample screen alone, at 2x
//   tublo-art [--src DIR] icons OUTDIR NAME the desktop icons, OUTDIR/<n>x<n>/apps/NAME.png
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bmp.h"
#include "preview.h"
#include "source.h"

#ifndef TUBLO_ART_SRC
// Relative to the working directory, so without a build-time override the tool must run from the
// repository root or be given --src.
#define TUBLO_ART_SRC "tools/art/src"
#endif

namespace {

using namespace art;

// An array rather than a pointer, so that sizeof yields the text's length; build() subtracts one
// to leave out the terminating zero.
const char kResourceScript[] =
    "// Tublo's resources: the six 8-bit sprite sheets and the program icon.\n"
    "// Written by tools/art (tublo-art build resources/); edit tools/art/src, not this file.\n"
    "// File names are relative to this folder.\n"
    "\n"
    "IDB_BACKGROUND_TILES BITMAP \"tiles.bmp\"\n"
    "IDB_PLAYER_SPRITES   BITMAP \"player.bmp\"\n"
    "IDB_MONSTER_SPRITES  BITMAP \"monster.bmp\"\n"
    "IDB_STATUS_SPRITES   BITMAP \"status.bmp\"\n"
    "IDB_PICKUP_SPRITES   BITMAP \"pickups.bmp\"\n"
    "IDB_FONT             BITMAP \"font.bmp\"\n"
    "300                  ICON   \"tublo.ico\"\n";

// Sizes are enforced on load because the code that cuts up and draws the sheets uses fixed pixel
// offsets into them.
void expect_size(const Image& img, int w, int h, const char* what) {
    if (img.width != w || img.height != h)
        throw std::runtime_error(std::string(what) + " must be " + std::to_string(w) + "x" +
                                 std::to_string(h));
}

// Loads and checks every source before the caller writes anything, so a mistake in one text file
// throws while the old output is still untouched. The icon sheet stays local: just the two
// pictures cut from it are returned.
Sheets load_all(const std::string& dir, const Legend& legend) {
    Sheets s;
    s.tiles = load_sheet(dir + "/tiles.txt", legend);
    s.player = load_sheet(dir + "/player.txt", legend);
    s.monster = load_sheet(dir + "/monster.txt", legend);
    s.pickups = load_sheet(dir + "/pickups.txt", legend);
    s.status = load_sheet(dir + "/status.txt", legend);
    s.font = load_font(dir + "/font.txt", legend);
    Image icons = load_sheet(dir + "/icon.txt", legend);
    expect_size(s.tiles, 384, 32, "tiles.txt");
    expect_size(s.player, 128, 64, "player.txt");
    expect_size(s.monster, 64, 64, "monster.txt");
    expect_size(s.pickups, 224, 32, "pickups.txt");
    expect_size(s.status, 112, 16, "status.txt");
    expect_size(s.font, 256, 96, "font.txt");
    expect_size(icons, 48, 32, "icon.txt");
    // The 48x32 icon sheet holds the 32x32 picture at its left edge and the 16x16 one at (32,0),
    // right beside it.
    s.icon32 = Image(32, 32);
    s.icon16 = Image(16, 16);
    blit(s.icon32, 0, 0, icons, 0, 0, 32, 32, false);
    blit(s.icon16, 0, 0, icons, 32, 0, 16, 16, false);
    // Tiles are drawn opaque, and every bullet is the left-facing frame's muzzle.
    for (Rgb c : s.tiles.px)
        if (c == kBlack) throw std::runtime_error("tiles.txt: tiles are opaque, '.' is not allowed");
    // These four pixels serve as the bullet, which sample_screen() copies without the colour key,
    // so a black one would show as a black dot instead of a hole.
    for (int y = 15; y < 17; ++y)
        for (int x = 0; x < 2; ++x)
            if (s.player.at(x, y) == kBlack)
                throw std::runtime_error("player.txt: the muzzle at (0,15)-(1,16) is black");
    return s;
}

void write_file(const std::string& path, const Bytes& bytes) {
    // Binary mode matters: in text mode Windows would expand each byte 10 to two bytes and corrupt
    // the bitmaps. A failed open leaves the stream in an error state, so the test after the write
    // reports that too.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Sheets passed to one shared_table() call get the same colour table: player with monster, status
// with pickups. A new colour in one sheet can therefore shift the indices in its partner's file,
// and both must be rebuilt together.
void build(const Sheets& s, const Legend& legend, const std::string& out) {
    const ColourTable tiles = master_table(legend);
    const ColourTable actors = shared_table(legend, {&s.player, &s.monster});
    const ColourTable items = shared_table(legend, {&s.status, &s.pickups});
    const ColourTable font = shared_table(legend, {&s.font});
    write_file(out + "/tiles.bmp", bmp_file(s.tiles, tiles, true));
    write_file(out + "/player.bmp", bmp_file(s.player, actors, true));
    write_file(out + "/monster.bmp", bmp_file(s.monster, actors, true));
    write_file(out + "/status.bmp", bmp_file(s.status, items, true));
    write_file(out + "/pickups.bmp", bmp_file(s.pickups, items, true));
    // The font is the one sheet written without run-length encoding.
    write_file(out + "/font.bmp", bmp_file(s.font, font, false));
    write_file(out + "/tublo.ico", ico_file({&s.icon32, &s.icon16}));
    write_file(out + "/tublo.rc", Bytes(kResourceScript, kResourceScript + sizeof kResourceScript - 1));
}

// The same picture n times as wide and high, each pixel an n by n block: crisp.
Image scaled(const Image& img, int n) {
    // Integer division picks the source pixel: with n = 2, output columns 6 and 7 both read column
    // 3.
    Image out(img.width * n, img.height * n);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.at(x, y) = img.at(x / n, y / n);
    return out;
}

// The desktop's icon sizes, each a whole multiple of one of the program icon's pictures.
void write_icons(const Sheets& s, const std::string& out, const std::string& name) {
    // The factor is size divided by picture width, for example 256 / 32 = 8. A size that is no
    // multiple would be rounded down and give a picture smaller than its folder name says.
    const struct {
        int size;
        const Image* picture;
    } icons[] = {{16, &s.icon16}, {32, &s.icon32}, {64, &s.icon32}, {128, &s.icon32}, {256, &s.icon32}};
    for (const auto& icon : icons) {
        const std::string size = std::to_string(icon.size);
        const std::string dir = out + "/" + size + "x" + size + "/apps";
        // Existing folders are accepted; a failure throws a filesystem_error, which main() catches
        // as a std::exception.
        std::filesystem::create_directories(dir);
        write_png(dir + "/" + name + ".png", scaled(*icon.picture, icon.size / icon.picture->width), true);
    }
}

// Returns 2 for a bad command line, so scripts can tell it from the 1 main() returns when the work
// itself fails.
int usage() {
    std::fprintf(stderr,
                 "usage: tublo-art [--src DIR] build OUTDIR\n"
                 "       tublo-art [--src DIR] sheet OUT.png\n"
                 "       tublo-art [--src DIR] screen OUT.png\n"
                 "       tublo-art [--src DIR] icons OUTDIR NAME\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string src = TUBLO_ART_SRC;
    int a = 1;
    // From here a is the index of the mode word. For "tublo-art --src art build out", argc is 5
    // and a becomes 3, leaving two arguments.
    if (argc > 2 && std::string(argv[1]) == "--src") src = argv[2], a = 3;
    // Has to come before the next line, which reads argv[a + 1].
    if (argc - a < 2) return usage();
    const std::string mode = argv[a], target = argv[a + 1];
    // The count must match exactly: icons takes a folder and a name after the mode, the others one
    // path.
    if (argc - a != (mode == "icons" ? 3 : 2)) return usage();
    try {
        // The legend comes first because every sheet is parsed through it.
        const Legend legend = load_legend(src + "/palette.txt");
        const Sheets sheets = load_all(src, legend);
        if (mode == "build") {
            build(sheets, legend, target);
        } else if (mode == "sheet") {
            write_png(target, contact_sheet(sheets, master_table(legend)));
        } else if (mode == "icons") {
            write_icons(sheets, target, argv[a + 2]);
        } else if (mode == "screen") {
            write_png(target, scaled(sample_screen(sheets, master_table(legend)), 2));
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tublo-art: %s\n", e.what());
        return 1;
    }
    return 0;
}
