// Lost surfaces: every drawing call reports the loss, Restore waits for the window to be
// shown again, and a restored surface shows a stripe pattern instead of its old picture.
#include <ddraw.h>
#include <gtest/gtest.h>

#include <set>

#include "display_fixture.h"
#include "headless.h"

namespace {

using tublo_test::DisplayTest;
using tublo_test::traced;

// The parameter is the bit depth handed to open_display, so one body covers palette indices as
// well as 16, 24 and 32-bit pixels. The tests further down fix their own depth and use DisplayTest
// directly.
class LostTest : public DisplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(LostTest, LostSurfacesRefuseDrawingUntilRestoredWithGarbage) {
    ASSERT_TRUE(open_display(GetParam()));
    LPDIRECTDRAWSURFACE sheet = make_surface(32, 32);
    // The value 0x01 marks the old picture: after Restore the test looks for it again, and finding
    // it would mean the pixels survived the loss.
    fill(sheet, 0x01);
    fill(back, 0x01);

    EXPECT_EQ(traced([] { headless::lose_surfaces(); }), std::vector<std::string>{"lost"});
    for (LPDIRECTDRAWSURFACE s : {primary, back, sheet}) EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(back->BltFast(0, 0, sheet, nullptr, 0), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_SURFACELOST);
    // Starting from null lets the check after the refused GetDC show that no handle was handed
    // out.
    HDC dc = nullptr;
    EXPECT_EQ(sheet->GetDC(&dc), DDERR_SURFACELOST);
    EXPECT_EQ(dc, nullptr);
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(sheet->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACELOST);

    // A hidden window makes Restore fail with a different code from the loss itself, and the
    // failed attempt must leave the surface lost, so a caller can simply try again later.
    headless::set_window_shown(false);
    EXPECT_EQ(primary->Restore(), DDERR_WRONGMODE);
    EXPECT_EQ(sheet->Restore(), DDERR_WRONGMODE);
    EXPECT_EQ(sheet->IsLost(), DDERR_SURFACELOST);

    headless::set_window_shown(true);
    // The primary goes first to show how far its Restore reaches: it brings back the attached back
    // buffer, while the separately made sheet stays lost until its own call.
    ASSERT_EQ(primary->Restore(), DD_OK);
    EXPECT_EQ(back->IsLost(), DD_OK);  // restored with its primary
    EXPECT_EQ(sheet->IsLost(), DDERR_SURFACELOST);
    ASSERT_EQ(sheet->Restore(), DD_OK);
    EXPECT_EQ(sheet->Restore(), DD_OK);  // nothing left to restore

    // Not the old picture, and at least two colours, in the sheet and the back buffer.
    for (LPDIRECTDRAWSURFACE s : {sheet, back}) {
        // Collects the distinct values of a 32x32 area, which is the whole sheet but just the top
        // left corner of the back buffer.
        std::set<uint32_t> seen;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) seen.insert(read_value(s, x, y));
        EXPECT_EQ(seen.count(0x01), 0u);
        EXPECT_GE(seen.size(), 2u);
    }
    EXPECT_EQ(back->BltFast(0, 0, sheet, nullptr, 0), DD_OK);
    EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);
}

INSTANTIATE_TEST_SUITE_P(Depths, LostTest, ::testing::Values(8, 16, 24, 32));

TEST_F(DisplayTest, AModeChangeLosesSurfacesMadeInTheOldMode) {
    ASSERT_TRUE(open_display(16));
    LPDIRECTDRAWSURFACE sheet = make_surface(8, 8);
    // Changing depth loses the sheet without any call to lose_surfaces.
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 32), DD_OK);
    EXPECT_EQ(sheet->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(sheet->Restore(), DDERR_WRONGMODE);  // its pixels are 16-bit, the screen is not
    // Returning to 16 bits makes the sheet's pixel format match the screen again, and that alone
    // lets the same surface be restored.
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 16), DD_OK);
    EXPECT_EQ(sheet->Restore(), DD_OK);
}

TEST_F(DisplayTest, LockAndDcAreExclusive) {
    ASSERT_TRUE(open_display(24));
    LPDIRECTDRAWSURFACE s = make_surface(10, 10);
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    // Covers x 2 to 4 and y 3 to 5, since right and bottom are exclusive. The lock returns a
    // pointer to pixel (2, 3), yet dwWidth still reports the full surface width of 10.
    RECT r{2, 3, 5, 6};
    ASSERT_EQ(s->Lock(&r, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(d.dwWidth, 10u);
    static_cast<uint8_t*>(d.lpSurface)[0] = 0xAB;  // pixel (2, 3), blue byte
    HDC dc = nullptr;
    EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACEBUSY);
    LPDIRECTDRAWSURFACE other = make_surface(10, 10);
    // A locked source is enough to refuse the blit, even though the destination is free.
    EXPECT_EQ(other->BltFast(0, 0, s, nullptr, 0), DDERR_SURFACEBUSY);
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    EXPECT_EQ(read_value(s, 2, 3), 0xABu);

    // On a 10x10 surface the right edge 11 is one past the limit, while the bottom edge 9 fits, so
    // one bad side refuses the whole rectangle.
    RECT outside{8, 8, 11, 9};
    EXPECT_EQ(s->Lock(&outside, &d, 0, nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(s->ReleaseDC(dc), DDERR_NODC);
}

}  // namespace
