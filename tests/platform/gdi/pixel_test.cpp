// GetPixel and SetPixel on surface DCs: the colour written in the surface's own format at
// every depth, and at 8 bits the nearest entry of the palette in force.
#include <ddraw.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "display_fixture.h"

namespace {

using tublo_test::DisplayTest;

class PixelTest : public DisplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(PixelTest, SetPixelWritesTheSurfaceFormatAndGetPixelReadsItBack) {
    ASSERT_TRUE(open_display(GetParam()));
    if (depth == 8) {
        std::vector<uint32_t> colours(256, 0x808080);
        colours[0] = 0x000000;
        colours[7] = 0x0A141E;  // the colour asked for below, exactly
        colours[9] = 0xFFFFFF;
        set_palette(colours);
    }
    LPDIRECTDRAWSURFACE s = make_surface(5, 5);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    const COLORREF asked = RGB(10, 20, 30);
    const COLORREF set = SetPixel(dc, 2, 3, asked);
    // What each depth can hold: 565 keeps the top bits of each channel and widens them.
    const COLORREF held = depth == 16 ? RGB(8, 20, 24) : asked;
    EXPECT_EQ(set, held);
    EXPECT_EQ(GetPixel(dc, 2, 3), held);
    EXPECT_EQ(SetPixel(dc, 4, 4, RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 5, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 0, -1), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, -1, 0, asked), CLR_INVALID);
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);

    const uint32_t raw = depth == 8 ? 7 : depth == 16 ? 0x08A3 : 0x0A141E;
    const uint32_t white = depth == 8 ? 9 : depth == 16 ? 0xFFFF : 0xFFFFFF;
    EXPECT_EQ(read_value(s, 2, 3), raw);
    EXPECT_EQ(read_value(s, 4, 4), white);
    // Handles that are not a live DC fail quietly.
    EXPECT_EQ(GetPixel(dc, 2, 3), CLR_INVALID);
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
}

INSTANTIATE_TEST_SUITE_P(Depths, PixelTest, ::testing::Values(8, 16, 24, 32));

// At 8 bits a colour becomes the palette entry at the least squared RGB distance, the
// lowest such index on a tie, and the colour answered is that entry's.
TEST_F(DisplayTest, EightBitMatchingTakesTheNearestEntryAndTiesGoLow) {
    ASSERT_TRUE(open_display(8));
    std::vector<uint32_t> colours(256, 0xFFFFFF);
    colours[0] = 0x000000;
    colours[4] = 0x640000;  // (100, 0, 0)
    colours[5] = 0x6E0000;  // (110, 0, 0)
    colours[6] = 0x0000C8;  // (0, 0, 200)
    colours[7] = 0x0000C8;  // the same colour again: never chosen over 6
    colours[8] = 0x00C800;  // (0, 200, 0)
    set_palette(colours);
    struct Case {
        COLORREF asked;
        uint32_t index;
    };
    const Case cases[] = {
        {RGB(104, 0, 0), 4},    // nearer to 100
        {RGB(106, 0, 0), 5},    // nearer to 110
        {RGB(105, 0, 0), 4},    // as near to both: the lower index
        {RGB(0, 0, 200), 6},    // exact, present twice
        {RGB(0, 120, 120), 6},  // (0,0,200) and (0,200,0) are as near: the lower index
        {RGB(2, 1, 3), 0},     {RGB(250, 250, 250), 1},  // the first of many whites
    };
    LPDIRECTDRAWSURFACE s = make_surface(8, 1);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    int x = 0;
    for (const Case& c : cases) {
        const uint32_t rgb = colours[c.index];
        EXPECT_EQ(SetPixel(dc, x++, 0, c.asked), RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)) << c.index;
    }
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(read_value(s, int(i), 0), cases[i].index) << i;

    // A new palette in force changes what the same colour matches (no stale cache).
    colours[4] = 0xFFFFFF;
    set_palette(colours);
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(104, 0, 0)), RGB(110, 0, 0));
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
}

TEST_F(DisplayTest, EightBitsWithoutAPaletteMatchAgainstTheDefaultColourCube) {
    ASSERT_TRUE(open_display(8));
    LPDIRECTDRAWSURFACE s = make_surface(4, 1);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(0, 0, 255)), RGB(0, 0, 255));
    EXPECT_EQ(SetPixel(dc, 1, 0, RGB(0, 255, 0)), RGB(0, 255, 0));
    EXPECT_EQ(SetPixel(dc, 2, 0, RGB(255, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(SetPixel(dc, 3, 0, RGB(70, 75, 80)), RGB(72, 72, 85));
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(read_value(s, 0, 0), 3u);
    EXPECT_EQ(read_value(s, 1, 0), 28u);
    EXPECT_EQ(read_value(s, 2, 0), 224u);
    EXPECT_EQ(read_value(s, 3, 0), 0x49u);
}

}  // namespace
