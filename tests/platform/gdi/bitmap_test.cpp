// Bitmaps into surfaces: LoadImageA from a file and from the program's resources,
// GetObjectA, memory DCs and SelectObject, and StretchBlt's scaling, clipping and colour
// conversion through the bitmap's own table.
#include <ddraw.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "bmp_writer.h"
#include "display_fixture.h"
#include "fresh_start.h"
#include "headless.h"
#include "temp_folder.h"

namespace {

using tublo_test::DisplayTest;

// A picture written to a BMP file of its own, which goes when the object does.
class BmpFile {
public:
    // `pixels` are indices (bpp <= 8, with `table` as 0x00RRGGBB) or 0x00RRGGBB (bpp 24), top-down.
    BmpFile(int w, int h, int bpp, const std::vector<uint32_t>& table, const std::vector<uint32_t>& pixels)
        : path_(folder_.write("picture.bmp", tublo_test::bmp_file({w, h, bpp, 40, 0, table, pixels}))) {}
    // Points into path_, so the result is good only while this object lives; the file on disk goes
    // at the same moment.
    const char* path() const { return path_.c_str(); }

private:
    // Must stay declared before path_: members are initialised in declaration order, and path_
    // gets its value from folder_.write().
    tublo_test::TempFolder folder_;
    std::string path_;
};

// A 64x32 8-bit sheet: 256 distinct colours, every pixel's index a function of (x, y).
uint32_t sheet_colour(uint32_t i) { return (i << 16) | ((255 - i) << 8) | ((i * 7) & 0xFF); }
// A step right adds 7 and a step down adds 13, modulo 256, so a copy shifted by one pixel shows up
// as wrong values. Pixel (16, 0) has index 112.
uint32_t sheet_index(int x, int y) { return uint32_t(x * 7 + y * 13) & 0xFF; }

// Red equals the index itself, which is what keeps the 256 colours distinct. Index 112 gives red
// 112, green 143 and blue 784 & 0xFF = 16, that is 0x708F10.
std::vector<uint32_t> sheet_table() {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) t[i] = sheet_colour(i);
    return t;
}
// Row by row from the top, the order BmpFile takes its pixels in.
std::vector<uint32_t> sheet_pixels(int w, int h) {
    std::vector<uint32_t> p(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = sheet_index(x, y);
    return p;
}

// Keeps a bitmap selected into a memory DC for the length of a scope. The caller still owns the
// bitmap and must delete it after the scope ends, because DeleteObject refuses a bitmap that is
// still selected.
struct MemoryDc {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = nullptr;
    // The default initialiser of dc has already run here, so there is a DC to select into.
    explicit MemoryDc(HBITMAP bm) { previous = SelectObject(dc, bm); }
    ~MemoryDc() {
        // The DC's own bitmap goes back first, which frees the caller's bitmap for DeleteObject.
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
};

TEST(ImageLoading, FromAFileKeepsSizeDepthAndColourTable) {
    tublo_test::fresh_start();
    // Rows from the top: 0 1 2 1 0, then 2 2 2 2 2, then 1 1 0 0 1. No two are alike, so a flipped
    // or shifted row cannot pass.
    BmpFile file(5, 3, 8, {0x000000, 0x102030, 0xFF8000}, {0, 1, 2, 1, 0, 2, 2, 2, 2, 2, 1, 1, 0, 0, 1});
    HBITMAP bm =
        (HBITMAP)LoadImageA(nullptr, file.path(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(bm, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(bm, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmType, 0);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    // Rows are padded to a multiple of four bytes: five pixels of one byte each take 8.
    EXPECT_EQ(info.bmWidthBytes, 8);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, 8);
    ASSERT_NE(info.bmBits, nullptr);
    // A DIB's rows run bottom-up: the first row in memory is the picture's last.
    const uint8_t* bits = static_cast<const uint8_t*>(info.bmBits);
    // Compares the five pixels only and leaves out the three padding bytes after them.
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 5), (std::vector<uint8_t>{1, 1, 0, 0, 1}));
    // Two rows of 8 bytes further on lies the third row in memory, the picture's top one.
    EXPECT_EQ(std::vector<uint8_t>(bits + 16, bits + 21), (std::vector<uint8_t>{0, 1, 2, 1, 0}));
    {
        // GetPixel counts y from the top whatever the order in memory: (1, 0) is index 1 of the
        // first row and (2, 2) is index 0 of the last. The braces let go of bm before the
        // DeleteObject below.
        MemoryDc mem(bm);
        EXPECT_EQ(GetPixel(mem.dc, 1, 0), RGB(0x10, 0x20, 0x30));
        EXPECT_EQ(GetPixel(mem.dc, 2, 0), RGB(0xFF, 0x80, 0x00));
        EXPECT_EQ(GetPixel(mem.dc, 4, 1), RGB(0xFF, 0x80, 0x00));
        EXPECT_EQ(GetPixel(mem.dc, 2, 2), RGB(0, 0, 0));
        // x runs from 0 to 4, so 5 is the first column outside.
        EXPECT_EQ(GetPixel(mem.dc, 5, 0), CLR_INVALID);
    }
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_EQ(GetObjectA(bm, sizeof info, &info), 0);  // gone
}

// 1- and 4-bit bitmaps keep their packed depth; pixels read and write through their table.
TEST(ImageLoading, PackedDepthsReadAndWriteThroughTheirOwnTable) {
    tublo_test::fresh_start();
    const std::vector<uint32_t> table16 = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                           0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                           0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Two pixels share a byte: 9 and 0 fill the first byte of the top row, and 15 starts the
    // second.
    BmpFile four(3, 2, 4, table16, {9, 0, 15, 12, 3, 1});
    // Nine pixels at one bit each spill into a second byte, so the last one tests the step from
    // byte to byte.
    BmpFile one(9, 1, 1, {0x000000, 0xFFFFFF}, {1, 0, 0, 1, 0, 0, 0, 0, 1});
    for (const BmpFile* f : {&four, &one}) {
        HBITMAP bm = (HBITMAP)LoadImageA(nullptr, f->path(), IMAGE_BITMAP, 0, 0,
                                         LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        ASSERT_NE(bm, nullptr);
        BITMAP info{};
        GetObjectA(bm, sizeof info, &info);
        MemoryDc mem(bm);
        if (f == &four) {
            EXPECT_EQ(info.bmBitsPixel, 4);
            EXPECT_EQ(GetPixel(mem.dc, 0, 0), RGB(255, 0, 0));
            EXPECT_EQ(GetPixel(mem.dc, 2, 0), RGB(255, 255, 255));
            // The second row is 12, 3, 1, so (1, 1) is entry 3, 0x808000.
            EXPECT_EQ(GetPixel(mem.dc, 1, 1), RGB(128, 128, 0));
            // Written as the nearest entry of the bitmap's own table, beside untouched neighbours.
            EXPECT_EQ(SetPixel(mem.dc, 1, 0, RGB(10, 10, 240)), RGB(0, 0, 255));
            EXPECT_EQ(GetPixel(mem.dc, 0, 0), RGB(255, 0, 0));
            EXPECT_EQ(GetPixel(mem.dc, 2, 0), RGB(255, 255, 255));
        } else {
            EXPECT_EQ(info.bmBitsPixel, 1);
            const COLORREF w = RGB(255, 255, 255), k = 0;
            const COLORREF row[9] = {w, k, k, w, k, k, k, k, w};
            for (int x = 0; x < 9; ++x) EXPECT_EQ(GetPixel(mem.dc, x, 0), row[x]) << x;
            // Light grey is nearer to white (3 * 55 squared) than to black (3 * 200 squared).
            // Pixel 6 shares the byte being written and pixel 8 starts the next one; both must
            // keep their colour.
            EXPECT_EQ(SetPixel(mem.dc, 7, 0, RGB(200, 200, 200)), w);
            EXPECT_EQ(GetPixel(mem.dc, 6, 0), k);
            EXPECT_EQ(GetPixel(mem.dc, 8, 0), w);
        }
        // mem lives until the end of the loop body, so the bitmap is taken out by hand here;
        // otherwise the DeleteObject on the next line would be refused.
        SelectObject(mem.dc, mem.previous);
        DeleteObject(bm);
    }
}

TEST(ImageLoading, ScalesWhileDecodingAndRefusesWhatItCannotLoad) {
    tublo_test::fresh_start();
    BmpFile file(2, 2, 24, {}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    // Asks for 4x6 from a 2x2 picture, so each source pixel becomes a block two wide and three
    // high: (x, y) shows source pixel (x / 2, y / 3), and (2, 3) shows (1, 1), white.
    HBITMAP bm =
        (HBITMAP)LoadImageA(nullptr, file.path(), IMAGE_BITMAP, 4, 6, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(bm, nullptr);
    BITMAP info{};
    GetObjectA(bm, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 6);
    EXPECT_EQ(info.bmBitsPixel, 24);
    {
        MemoryDc mem(bm);
        const COLORREF expected[6][4] = {
            {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 255, 0)},
            {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 255, 0)},
            {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 255, 0)},
            {RGB(0, 0, 255), RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
            {RGB(0, 0, 255), RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
            {RGB(0, 0, 255), RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
        };
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(mem.dc, x, y), expected[y][x]) << x << "," << y;
    }
    DeleteObject(bm);

    // Without LR_CREATEDIBSECTION: a device bitmap, bits not handed out.
    bm = (HBITMAP)LoadImageA(nullptr, file.path(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    ASSERT_NE(bm, nullptr);
    GetObjectA(bm, sizeof info, &info);
    EXPECT_EQ(info.bmBits, nullptr);
    DeleteObject(bm);

    EXPECT_EQ(LoadImageA(nullptr, "/nonexistent/x.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    // The same file loads as a bitmap above, so it is the image type that is refused here.
    EXPECT_EQ(LoadImageA(nullptr, file.path(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    // Without LR_LOADFROMFILE the name is looked up among the module's resources, not on disk.
    EXPECT_EQ(
        LoadImageA(GetModuleHandleA(nullptr), "NO_SUCH_BITMAP", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION),
        nullptr);
}

TEST(ImageLoading, AnInjectedFailureFailsThatCallOnly) {
    tublo_test::fresh_start();
    BmpFile file(1, 1, 24, {}, {0x123456});
    // The count is of calls from here on: the first succeeds, the second fails, and the third
    // succeeds again because the failure is spent.
    headless::arm_failure("LoadImageA", 2);
    HBITMAP first = (HBITMAP)LoadImageA(nullptr, file.path(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(LoadImageA(nullptr, file.path(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    HBITMAP third = (HBITMAP)LoadImageA(nullptr, file.path(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    EXPECT_NE(third, nullptr);
    DeleteObject(first);
    DeleteObject(third);
}

// A bitmap resource is the file without its 14-byte header: the module's copy of the
// font decodes to the very pixels of resources/font.bmp.
TEST(ImageLoading, FromTheModulesResourcesByNameInAnyCase) {
    tublo_test::fresh_start();
    HBITMAP res =
        (HBITMAP)LoadImageA(GetModuleHandleA(nullptr), "idb_font", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(res, nullptr) << "the program's resources hold IDB_Font";
    const std::string path = std::string(TUBLO_SOURCE_DIR) + "/resources/font.bmp";
    HBITMAP file =
        (HBITMAP)LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(file, nullptr) << path;
    BITMAP a{}, b{};
    GetObjectA(res, sizeof a, &a);
    GetObjectA(file, sizeof b, &b);
    EXPECT_EQ(a.bmWidth, 256);
    EXPECT_EQ(a.bmHeight, 96);
    EXPECT_EQ(a.bmBitsPixel, 8);
    EXPECT_EQ(b.bmWidth, a.bmWidth);
    EXPECT_EQ(b.bmHeight, a.bmHeight);
    {
        MemoryDc ma(res), mb(file);
        // Differences are counted and checked once, so a bad decode gives one failure and not up
        // to 256 * 96 = 24576 of them.
        int differing = 0;
        for (int y = 0; y < a.bmHeight; ++y)
            for (int x = 0; x < a.bmWidth; ++x) differing += GetPixel(ma.dc, x, y) != GetPixel(mb.dc, x, y);
        EXPECT_EQ(differing, 0);
        // Pins one absolute colour, since two bitmaps whose reads all failed alike would also show
        // no difference.
        EXPECT_EQ(GetPixel(ma.dc, 0, 0), RGB(0, 0, 0));  // the font's background is black
    }
    DeleteObject(res);
    DeleteObject(file);
}

TEST(MemoryDc, SelectObjectSwapsBitmapsAndDeleteRespectsSelection) {
    tublo_test::fresh_start();
    BmpFile file(2, 2, 24, {}, {1, 2, 3, 4});
    HBITMAP a =
        (HBITMAP)LoadImageA(nullptr, file.path(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    HBITMAP b =
        (HBITMAP)LoadImageA(nullptr, file.path(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_TRUE(a && b);
    HDC dc = CreateCompatibleDC(nullptr);
    HDC other = CreateCompatibleDC(dc);
    ASSERT_TRUE(dc && other);
    HGDIOBJ stock = SelectObject(dc, a);
    ASSERT_NE(stock, nullptr);  // the DC's original 1x1 bitmap
    BITMAP info{};
    ASSERT_EQ(GetObjectA(stock, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(SelectObject(other, a), nullptr);  // a bitmap sits in one DC at a time
    EXPECT_FALSE(DeleteObject(a));               // nor is it deleted while selected
    // Selecting b hands back a, which is now in no DC, and so the next DeleteObject succeeds.
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteDC(dc));  // lets go of b
    // The handle is dead after the first DeleteDC: neither a second delete nor a select through it
    // works.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(SelectObject(dc, b), nullptr);
    // Succeeds only because deleting dc released b, which was still selected in it.
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_TRUE(DeleteDC(other));
}

class StretchTest : public DisplayTest {
protected:
    // Writes a w by h sheet to a file and loads it; the caller deletes the bitmap. The file stays
    // on disk until the next call replaces it or the fixture goes.
    HBITMAP load_sheet(int w, int h) {
        file = std::make_unique<BmpFile>(w, h, 8, sheet_table(), sheet_pixels(w, h));
        return (HBITMAP)LoadImageA(nullptr, file->path(), IMAGE_BITMAP, 0, 0,
                                   LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    }
    std::unique_ptr<BmpFile> file;
};

TEST_F(StretchTest, ASquareOfTheSheetStretchesOverTheWholeSurface) {
    ASSERT_TRUE(open_display(32));
    HBITMAP bm = load_sheet(64, 32);
    ASSERT_NE(bm, nullptr);
    LPDIRECTDRAWSURFACE s = make_surface(64, 64);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    {
        MemoryDc mem(bm);
        // The 32x32 square at (16, 0) doubles in both directions, so surface pixel (5, 3) shows
        // sheet pixel (18, 1), whose index is 18 * 7 + 13 = 139.
        EXPECT_TRUE(StretchBlt(dc, 0, 0, 64, 64, mem.dc, 16, 0, 32, 32, SRCCOPY));
    }
    // The DC goes back before the pixels are read, as a DirectDraw surface stays locked while its
    // DC is out.
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            wrong += read_value(s, x, y) != sheet_colour(sheet_index(16 + x / 2, y / 2));
    EXPECT_EQ(wrong, 0);
    DeleteObject(bm);
}

TEST_F(StretchTest, CopiesAreClippedToTheDestination) {
    ASSERT_TRUE(open_display(16));
    HBITMAP bm = load_sheet(16, 16);
    LPDIRECTDRAWSURFACE s = make_surface(20, 20);
    // A known background, so that pixels outside the copy can be checked as untouched.
    fill(s, 0x1234);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    {
        MemoryDc mem(bm);
        // Covers columns 12 to 27 and rows -4 to 11, of which columns 12 to 19 and rows 0 to 11
        // lie on the surface. Clipping must not shift or rescale the picture: surface row 0 shows
        // sheet row 4.
        EXPECT_TRUE(StretchBlt(dc, 12, -4, 16, 16, mem.dc, 0, 0, 16, 16, SRCCOPY));
        EXPECT_FALSE(StretchBlt(dc, 0, 0, 4, 4, mem.dc, 0, 0, 4, 4, 0x00EE0086));  // SRCPAINT: not ours
    }
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    // Keeps the top 5, 6 and 5 bits of red, green and blue and packs them into 16: 0x708F10
    // becomes 0x7000 | 0x0460 | 0x0002 = 0x7462.
    auto in565 = [](uint32_t c) { return ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x1F); };
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The refused copy aimed at the top left corner, which counts as not drawn, so this
            // loop also shows that it wrote nothing.
            const bool drawn = x >= 12 && y < 12;
            const uint32_t want = drawn ? in565(sheet_colour(sheet_index(x - 12, y + 4))) : 0x1234;
            ASSERT_EQ(read_value(s, x, y), want) << x << "," << y;
        }
    DeleteObject(bm);
}

// At 8 bits the copy goes through the bitmap's own colours to the nearest palette entry,
// as start-up does with every sheet whose table differs from the game's palette.
TEST_F(StretchTest, EightBitCopiesMatchTheBitmapsColoursToThePalette) {
    ASSERT_TRUE(open_display(8));
    // Grey fills the unused entries; it is much further from the two test colours than the red and
    // green set below.
    std::vector<uint32_t> palette(256, 0x808080);
    palette[0] = 0x000000;
    palette[200] = 0xFF0000;
    palette[201] = 0x00FF00;
    set_palette(palette);
    // Entry 1 is almost red and entry 2 almost green, at squared distance 15 * 15 + 10 * 10 + 10 *
    // 10 = 425 from palette entries 200 and 201. Copying the indices unchanged would leave 1, 2, 0
    // on the surface in place of 200, 201, 0.
    BmpFile own(3, 1, 8, {0x000000, 0xF00A0A, 0x0AF00A}, {1, 2, 0});
    HBITMAP bm =
        (HBITMAP)LoadImageA(nullptr, own.path(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(bm, nullptr);
    LPDIRECTDRAWSURFACE s = make_surface(3, 1);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    {
        MemoryDc mem(bm);
        EXPECT_TRUE(StretchBlt(dc, 0, 0, 3, 1, mem.dc, 0, 0, 3, 1, SRCCOPY));
    }
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(read_value(s, 0, 0), 200u);
    EXPECT_EQ(read_value(s, 1, 0), 201u);
    EXPECT_EQ(read_value(s, 2, 0), 0u);
    DeleteObject(bm);
}

}  // namespace
