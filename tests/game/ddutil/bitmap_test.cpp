// DDLoadBitmap, DDReLoadBitmap and DDCopyBitmap over files and resources, DDColorMatch at
// every depth (what it returns and that the surface is left as it was), and DDSetColorKey
// with black on the game's six sheets.
#include <gtest/gtest.h>

#include <cstring>

#include "DDUTIL.h"
#include "bmp_writer.h"
#include "display_fixture.h"
#include "temp_folder.h"

namespace {

using tublo_test::bmp_text;
using tublo_test::BmpPicture;
using tublo_test::kExactColours;
using tublo_test::traced;

// The tiles sheet has to stay first: HasResources looks it up and the colour key test takes its
// palette from index 0.
const char* const kSheets[] = {"IDB_BackGround_Tiles", "IDB_Player_Sprites", "IDB_Monster_Sprites",
                               "IDB_Status_Sprites",   "IDB_Pickup_Sprites", "IDB_Font"};

// 24 x 10, 8 bits: colour (x + y) % 8 of the exact colours.
BmpPicture Stripes() {
    // The stripes run diagonally so that a picture loaded upside down or mirrored fails. Flipping
    // the 10 rows turns x + y into x + 9 - y, a difference of 9 - 2y, which is odd and so never a
    // multiple of 8.
    BmpPicture b;
    b.width = 24;
    b.height = 10;
    b.table.assign(std::begin(kExactColours), std::end(kExactColours));
    // Pixels are appended row by row from y = 0; the pixel at 3,2 gets index 5.
    for (int y = 0; y < b.height; y++)
        for (int x = 0; x < b.width; x++) b.pixels.push_back((x + y) % 8);
    return b;
}

// No display is open when a test starts. Each test opens one at the depth it needs, and the loops
// over depths close it before opening the next.
class Bitmaps : public tublo_test::DisplayTest {
protected:
    // Looks in the running program itself and only for the first sheet, which stands for all six.
    bool HasResources() { return FindResourceA(GetModuleHandleA(NULL), kSheets[0], RT_BITMAP) != NULL; }

    // Every pixel of s against Stripes().
    void ExpectStripes(LPDIRECTDRAWSURFACE s) {
        // The colours are compared as they are, without conversion to a pixel format, so callers
        // open a 32-bit display. A failed ASSERT leaves only this helper, not the test that called
        // it.
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 24; x++)
                ASSERT_EQ(kExactColours[(x + y) % 8], read_value(s, x, y)) << x << "," << y;
    }

    static DWORD Width(LPDIRECTDRAWSURFACE s) { return Desc(s).dwWidth; }
    static DWORD Height(LPDIRECTDRAWSURFACE s) { return Desc(s).dwHeight; }
    static DDSURFACEDESC Desc(LPDIRECTDRAWSURFACE s) {
        DDSURFACEDESC d{};
        // DirectDraw tells the version of the structure by dwSize, so it must be set before the
        // call.
        d.dwSize = sizeof d;
        // ASSERT cannot be used in a function that returns a value, hence EXPECT.
        EXPECT_EQ(DD_OK, s->GetSurfaceDesc(&d));
        return d;
    }
    tublo_test::WorkingFolder dir;
};

TEST_F(Bitmaps, LoadFromAFileWhenNoResourceHasTheName) {
    ASSERT_TRUE(open_display(32));
    dir.write("stripes.bmp", bmp_text(Stripes()));
    LPDIRECTDRAWSURFACE s = nullptr;
    // A width and height of 0 ask for the picture's own size, 24 by 10 here. The lines collected
    // while the lambda runs show whether the load wrote any debug output.
    std::vector<std::string> lines = traced([&] { s = DDLoadBitmap(dd, "stripes.bmp", 0, 0); });
    ASSERT_NE(nullptr, s);
    offscreen.push_back(s);
    EXPECT_EQ(24u, Width(s));
    EXPECT_EQ(10u, Height(s));
    ExpectStripes(s);
    EXPECT_TRUE(lines.empty());

    EXPECT_EQ(nullptr, DDLoadBitmap(dd, "missing.bmp", 0, 0));
}

TEST_F(Bitmaps, LoadFromTheResourcesAtTheirOwnSize) {
    ASSERT_TRUE(open_display(16));
    ASSERT_TRUE(HasResources()) << "the sheets are not among the resources";
    LPDIRECTDRAWSURFACE s = DDLoadBitmap(dd, "IDB_Font", 0, 0);
    ASSERT_NE(nullptr, s);
    offscreen.push_back(s);
    EXPECT_EQ(256u, Width(s));
    EXPECT_EQ(96u, Height(s));
}

TEST_F(Bitmaps, ReloadCopiesThePictureAgain) {
    ASSERT_TRUE(open_display(32));
    dir.write("stripes.bmp", bmp_text(Stripes()));
    LPDIRECTDRAWSURFACE s = DDLoadBitmap(dd, "stripes.bmp", 0, 0);
    ASSERT_NE(nullptr, s);
    offscreen.push_back(s);
    // Wipes the first load, so the stripes checked below can only come from the reload.
    fill(s, 0x123456);
    std::vector<std::string> lines = traced([&] { EXPECT_EQ(DD_OK, DDReLoadBitmap(s, "stripes.bmp")); });
    ExpectStripes(s);
    EXPECT_TRUE(lines.empty());

    // A flat colour again, so that the failed reload can be shown to leave the surface alone.
    fill(s, 0x123456);
    lines = traced([&] { EXPECT_EQ(E_FAIL, DDReLoadBitmap(s, "missing.bmp")); });
    ASSERT_EQ(1u, lines.size());
    // The trace writes the message in quotes with its line feed escaped, so a backslash and an n
    // are expected here.
    EXPECT_EQ("debug \"handle is null\\n\"", lines[0]);
    EXPECT_EQ(0x123456u, read_value(s, 5, 5));
}

TEST_F(Bitmaps, CopyStretchesTheSourceRectangleOverTheSurface) {
    ASSERT_TRUE(open_display(32));
    BmpPicture grid;  // 24 bits, 64 x 32: each pixel names its own position
    // Red is x * 4, at most 252, and green is y * 8, at most 248, so both fit their byte and no
    // two pixels share a colour.
    grid.bits = 24;
    grid.width = 64;
    grid.height = 32;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 64; x++)
            grid.pixels.push_back(uint32_t(x * 4) << 16 | uint32_t(y * 8) << 8 | 0x40);
    dir.write("grid.bmp", bmp_text(grid));
    HBITMAP hbm =
        (HBITMAP)LoadImageA(NULL, "grid.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(nullptr, hbm);
    LPDIRECTDRAWSURFACE s = make_surface(64, 64);
    ASSERT_NE(nullptr, s);

    // The 32 x 32 source rectangle starts at column 16 and covers the 64 x 64 surface, so each
    // source pixel becomes a 2 x 2 block.
    EXPECT_EQ(DD_OK, DDCopyBitmap(s, hbm, 16, 0, 32, 32));
    // For example, 10,7 on the surface comes from 21,3 in the picture: red 84, green 24, blue
    // 0x40, which is 0x541840.
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            ASSERT_EQ(uint32_t((16 + x / 2) * 4) << 16 | uint32_t(y / 2 * 8) << 8 | 0x40, read_value(s, x, y))
                << x << "," << y;

    // A fresh fill lets the check after the two refused calls prove that neither drew anything.
    fill(s, 0x777777);
    EXPECT_EQ(E_FAIL, DDCopyBitmap(NULL, hbm, 0, 0, 0, 0));
    EXPECT_EQ(E_FAIL, DDCopyBitmap(s, NULL, 0, 0, 0, 0));
    EXPECT_EQ(0x777777u, read_value(s, 0, 0));
    // DDCopyBitmap leaves the bitmap with its caller, which has to delete it.
    DeleteObject(hbm);
}

// The expected value is in the surface's own format: red is 0xFF0000 at 32 bits, 0xF800 at 16, and
// a palette index at 8.
TEST_F(Bitmaps, ColorMatchReadsBackTheSurfacesOwnValue) {
    const struct {
        int bpp;
        COLORREF rgb;
        DWORD value;    // what DDColorMatch returns
        DWORD topleft;  // the pixel it must leave as it was (an exact colour)
    } rows[] = {
        {32, RGB(255, 0, 0), 0xFF0000, 0xFF00FF},
        {24, RGB(0, 0, 255), 0x0000FF, 0xFF00FF},
        {16, RGB(255, 0, 0), 0xF800, 0x07FF},
        {16, RGB(0, 0, 255), 0x001F, 0x07FF},
        {8, RGB(0, 255, 0), 3, 5},  // indices into the exact colours set as the palette
        {8, RGB(0, 0, 0), 0, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bpp);
        close_display();
        ASSERT_TRUE(open_display(row.bpp));
        // At 8 bits the answer depends on the palette, so it is set before the match; green is
        // then entry 3 and black entry 0.
        if (row.bpp == 8) {
            set_palette(std::vector<uint32_t>(std::begin(kExactColours), std::end(kExactColours)));
        }
        LPDIRECTDRAWSURFACE s = make_surface(4, 4);
        ASSERT_NE(nullptr, s);
        // The other pixels differ from the top left one in the lowest bit (4 beside 5 at 8 bits),
        // so a value put back wrongly or in the wrong place is noticed.
        fill(s, row.topleft ^ 1);
        write_value(s, 0, 0, row.topleft);
        EXPECT_EQ(row.value, DDColorMatch(s, row.rgb));
        EXPECT_EQ(row.topleft, read_value(s, 0, 0));
        EXPECT_EQ(row.topleft ^ 1, read_value(s, 1, 0));
    }
}

// With CLR_INVALID there is no colour to match, so the result is just what the surface's memory
// begins with, lowest byte first: AA BB reads as 0xBBAA at 16 bits.
TEST_F(Bitmaps, ColorMatchOfNoColourIsTheRawTopLeftWord) {
    const struct {
        int bpp;
        DWORD value;  // the first four bytes AA BB CC DD, cut to the pixel's bits
    } rows[] = {{32, 0xDDCCBBAA}, {24, 0xCCBBAA}, {16, 0xBBAA}, {8, 0xAA}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bpp);
        close_display();
        ASSERT_TRUE(open_display(row.bpp));
        // Four pixels are enough to hold the four test bytes even at one byte per pixel.
        LPDIRECTDRAWSURFACE s = make_surface(4, 1);
        ASSERT_NE(nullptr, s);
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        ASSERT_EQ(DD_OK, s->Lock(NULL, &d, DDLOCK_WAIT, NULL));
        memcpy(d.lpSurface, "\xAA\xBB\xCC\xDD", 4);
        // The surface has to be unlocked before DDColorMatch reads it.
        s->Unlock(NULL);

        EXPECT_EQ(row.value, DDColorMatch(s, CLR_INVALID));
        // The address is taken from this second lock, since the one from the first is no longer
        // valid after Unlock.
        ASSERT_EQ(DD_OK, s->Lock(NULL, &d, DDLOCK_WAIT, NULL));
        EXPECT_EQ(0, memcmp(d.lpSurface, "\xAA\xBB\xCC\xDD", 4));
        s->Unlock(NULL);
    }
}

TEST_F(Bitmaps, BlackIsKeyZeroOnEverySheetAtEveryDepth) {
    for (int bpp : {8, 16, 24, 32}) {
        SCOPED_TRACE(bpp);
        close_display();
        ASSERT_TRUE(open_display(bpp));
        ASSERT_TRUE(HasResources()) << "the sheets are not among the resources";
        // The game's start-up: the palette from the tiles sheet first, then the sheets.
        palette = DDLoadPalette(dd, kSheets[0]);
        ASSERT_NE(nullptr, palette);
        // Only an 8-bit primary surface takes a palette; at the other depths the pixels hold their
        // colours directly.
        if (bpp == 8) {
            ASSERT_EQ(DD_OK, primary->SetPalette(palette));
        }
        for (const char* name : kSheets) {
            SCOPED_TRACE(name);
            LPDIRECTDRAWSURFACE s = DDLoadBitmap(dd, name, 0, 0);
            ASSERT_NE(nullptr, s);
            offscreen.push_back(s);
            // Black comes out as 0 at 8 bits because it is entry 0 of the tiles palette, and at
            // the other depths because all colour bits are clear.
            EXPECT_EQ(DD_OK, DDSetColorKey(s, RGB(0, 0, 0)));
            // Starting from 1 makes sure that the zeros below were written by GetColorKey.
            DDCOLORKEY key = {1, 1};
            ASSERT_EQ(DD_OK, s->GetColorKey(DDCKEY_SRCBLT, &key));
            EXPECT_EQ(0u, key.dwColorSpaceLowValue);
            EXPECT_EQ(0u, key.dwColorSpaceHighValue);
        }
    }
}

}  // namespace
