// BltFast: the rectangles it refuses (it never clips), the copies it makes, and the
// source colour key at every depth.
#include <ddraw.h>
#include <gtest/gtest.h>

#include "display_fixture.h"

namespace {

using tublo_test::DisplayTest;

// The sheet's values run from 0x20 to 0x5F (0x20 + 7 * 8 + 7), so 0x11 can't be mistaken for a
// copied pixel, and all of them fit in 8 bits.
constexpr uint32_t kBackground = 0x11;

// Source pixel (x, y) of the 8x8 test sheet: distinct, never the background or the key 0.
uint32_t sheet_value(int x, int y) { return uint32_t(0x20 + y * 8 + x); }

// Each test starts with a numbered 8x8 sheet and a 16x16 target filled with the background, so one
// pixel read tells both whether a copy reached that place and which source pixel it came from.
class BltFastTest : public DisplayTest {
protected:
    void SetUp() override {
        // A failure here ends SetUp and googletest skips the test body, so no test runs with the
        // null surfaces below.
        ASSERT_TRUE(open_display(8));
        sheet = make_surface(8, 8);
        target = make_surface(16, 16);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) write_value(sheet, x, y, sheet_value(x, y));
        fill(target, kBackground);
    }
    LPDIRECTDRAWSURFACE sheet = nullptr;
    LPDIRECTDRAWSURFACE target = nullptr;
};

TEST_F(BltFastTest, RectanglesNotWhollyInsideBothSurfacesDrawNothing) {
    struct Case {
        const char* what;
        DWORD x, y;
        RECT r;
        HRESULT expected;
    };
    // Right and bottom are exclusive: {7, 7, 8, 8} is the single last pixel. An 8-wide copy at x =
    // 8 ends at 16 and just fits the target, while at x = 9 it would end at 17.
    const Case cases[] = {
        {"empty width", 0, 0, {2, 2, 2, 6}, DDERR_INVALIDRECT},
        {"empty height", 0, 0, {2, 2, 6, 2}, DDERR_INVALIDRECT},
        {"inverted", 0, 0, {6, 2, 2, 6}, DDERR_INVALIDRECT},
        {"left of the source", 0, 0, {-1, 0, 4, 4}, DDERR_INVALIDRECT},
        {"above the source", 0, 0, {0, -1, 4, 4}, DDERR_INVALIDRECT},
        {"past the source's right", 0, 0, {4, 0, 9, 4}, DDERR_INVALIDRECT},
        {"past the source's bottom", 0, 0, {0, 4, 4, 9}, DDERR_INVALIDRECT},
        {"one column past the target", 9, 0, {0, 0, 8, 8}, DDERR_INVALIDRECT},
        {"one row past the target", 0, 9, {0, 0, 8, 8}, DDERR_INVALIDRECT},
        {"negative x", DWORD(-1), 0, {0, 0, 2, 2}, DDERR_INVALIDRECT},
        {"negative y", 0, DWORD(-32), {0, 0, 2, 2}, DDERR_INVALIDRECT},
        {"fits exactly at the corner", 8, 8, {0, 0, 8, 8}, DD_OK},
        {"a 1x1 cell", 15, 0, {7, 7, 8, 8}, DD_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(target, kBackground);
        // BltFast takes a pointer to a non-const RECT, so it gets a copy; the checks below work
        // from the untouched case.
        RECT r = c.r;
        ASSERT_EQ(target->BltFast(c.x, c.y, sheet, &r, DDBLTFAST_NOCOLORKEY), c.expected);
        const int w = c.r.right - c.r.left, h = c.r.bottom - c.r.top;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // A refused case makes this false for every pixel before w and h are used, so the
                // whole target must still be background and the negative width of the inverted
                // case does no harm.
                const bool inside = c.expected == DD_OK && x >= int(c.x) && x < int(c.x) + w &&
                                    y >= int(c.y) && y < int(c.y) + h;
                // For the 1x1 cell at (15, 0) this gives column 7 + 15 - 15 and row 7 + 0 - 0, so
                // the value wanted is sheet_value(7, 7), 0x5F.
                const uint32_t want =
                    inside ? sheet_value(c.r.left + x - int(c.x), c.r.top + y - int(c.y)) : kBackground;
                ASSERT_EQ(read_value(target, x, y), want) << x << "," << y;
            }
    }
}

TEST_F(BltFastTest, NoRectangleMeansTheWholeSource) {
    ASSERT_EQ(target->BltFast(4, 2, sheet, nullptr, 0), DD_OK);
    EXPECT_EQ(read_value(target, 4, 2), sheet_value(0, 0));
    // Eight columns from 4 and eight rows from 2 end at (11, 9), the last pixel copied; the two
    // checks after it look just past the right edge and just before the left one.
    EXPECT_EQ(read_value(target, 11, 9), sheet_value(7, 7));
    EXPECT_EQ(read_value(target, 12, 9), kBackground);
    EXPECT_EQ(read_value(target, 3, 2), kBackground);
    // The implied rectangle is held to the same bounds: 9 + 8 is 17, one column too many.
    EXPECT_EQ(target->BltFast(9, 0, sheet, nullptr, 0), DDERR_INVALIDRECT);
}

TEST_F(BltFastTest, OverlappingCopyWithinOneSurfaceReadsBeforeItWrites) {
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) write_value(target, x, y, sheet_value(x, y));
    RECT r{0, 0, 8, 8};
    // Source pixel (2, 3) is also where (0, 0) lands. A plain top-down copy would overwrite its
    // 0x3A with 0x20 before reading it for (4, 6).
    ASSERT_EQ(target->BltFast(2, 3, target, &r, 0), DD_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(read_value(target, x + 2, y + 3), sheet_value(x, y)) << x << "," << y;
}

TEST_F(BltFastTest, SourceKeyWithoutAKeySetIsRefused) {
    ASSERT_EQ(target->BltFast(0, 0, sheet, nullptr, DDBLTFAST_SRCCOLORKEY), DDERR_NOCOLORKEY);
    EXPECT_EQ(read_value(target, 0, 0), kBackground);
}

// Derives from DisplayTest rather than BltFastTest, whose SetUp opens the display at 8 bits; here
// the parameter chooses the depth.
class ColourKeyTest : public DisplayTest, public ::testing::WithParamInterface<int> {};

// A keyed copy leaves out exactly the pixels equal to the key; an opaque one copies them.
TEST_P(ColourKeyTest, KeyedCopyLeavesOutKeyPixelsAtEveryDepth) {
    ASSERT_TRUE(open_display(GetParam()));
    // Values that differ in every byte the depth has, so a comparison of too few bytes shows.
    const bool indexed = GetParam() == 8;
    // near_key differs from key only in the top bit at 8 bits (0x85 against 0x05) and only in blue
    // at the other depths, so a comparison that misses that part would wrongly drop it.
    const uint32_t key = indexed ? 0x05 : encode(0xFF0000), other = indexed ? 0x06 : encode(0x0000FF),
                   near_key = indexed ? 0x85 : encode(0xFF00FF),
                   background = indexed ? 0x07 : encode(0x00FF00);
    LPDIRECTDRAWSURFACE sprite = make_surface(4, 1);
    LPDIRECTDRAWSURFACE dest = make_surface(4, 2);
    write_value(sprite, 0, 0, key);
    write_value(sprite, 1, 0, other);
    write_value(sprite, 2, 0, near_key);
    write_value(sprite, 3, 0, key);
    fill(dest, background);
    DDCOLORKEY ck{key, key};
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
    DDCOLORKEY got{};
    ASSERT_EQ(sprite->GetColorKey(DDCKEY_SRCBLT, &got), DD_OK);
    EXPECT_EQ(got.dwColorSpaceLowValue, key);

    // The same sprite goes to row 0 keyed and to row 1 opaque. Its key stays set for both, so the
    // flag alone must decide whether pixels 0 and 3 are left out.
    ASSERT_EQ(dest->BltFast(0, 0, sprite, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
    ASSERT_EQ(dest->BltFast(0, 1, sprite, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
    EXPECT_EQ(read_value(dest, 0, 0), background);
    EXPECT_EQ(read_value(dest, 1, 0), other);
    EXPECT_EQ(read_value(dest, 2, 0), near_key);
    EXPECT_EQ(read_value(dest, 3, 0), background);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(read_value(dest, x, 1), read_value(sprite, x, 0));
}

INSTANTIATE_TEST_SUITE_P(Depths, ColourKeyTest, ::testing::Values(8, 16, 24, 32));

}  // namespace
