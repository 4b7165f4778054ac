// Flip: the back buffer reaches the host as the same RGB picture at every depth, the
// buffers trade places, the picture a 32-bit flip showed outlasts whatever the layer then
// writes (for a driver looking only between frames, until the next frame starts), and the
// 16-bit conversion agrees with the 565 rule for every value.
#include <ddraw.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ddraw/pixel_format.h"
#include "ddraw/present.h"
#include "display_fixture.h"
#include "headless.h"

namespace {

using tublo_test::DisplayTest;
using tublo_test::kExactColours;

// The test picture: 80x60 blocks of the eight exact colours, shifted on every block row.
int colour_at(int x, int y) { return (x / 80 + y / 60) % 8; }

// How many pixels of a 640x480 frame differ from the test picture.
int pixels_off_the_picture(const uint32_t* frame) {
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) wrong += frame[y * 640 + x] != kExactColours[colour_at(x, y)];
    return wrong;
}

class FlipTest : public DisplayTest {
protected:
    // Draws the picture into the back buffer; at 8 bits through a palette whose entries
    // 10..17 hold the colours (so indices and colours cannot be confused).
    void draw_picture() {
        if (depth == 8) {
            std::vector<uint32_t> colours(256, 0x123456);
            for (int i = 0; i < 8; ++i) colours[10 + i] = kExactColours[i];
            set_palette(colours);
        }
        for (int by = 0; by < 8; ++by)
            for (int bx = 0; bx < 8; ++bx) {
                const int c = colour_at(bx * 80, by * 60);
                fill_rect(back, bx * 80, by * 60, 80, 60,
                          depth == 8 ? uint32_t(10 + c) : encode(kExactColours[c]));
            }
    }
};

TEST_F(FlipTest, EveryDepthPresentsTheSameRgbPicture) {
    for (int bpp : {8, 16, 24, 32}) {
        SCOPED_TRACE(bpp);
        close_display();
        ASSERT_TRUE(open_display(bpp));
        draw_picture();
        ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
        const uint32_t* frame = headless::last_frame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(pixels_off_the_picture(frame), 0);
    }
}

TEST_F(FlipTest, FrontAndBackTradePlaces) {
    ASSERT_TRUE(open_display(32));
    fill(back, 0x0000FF);
    ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    EXPECT_EQ(read_value(primary, 5, 5), 0x0000FFu);
    fill(back, 0xFF0000);
    ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    EXPECT_EQ(headless::last_frame()[0], 0xFF0000u);
    EXPECT_EQ(read_value(back, 639, 479), 0x0000FFu);  // the picture shown before
    EXPECT_EQ(back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
}

// At 32 bits the layer draws the frame in the headless host's own frame or in pages the
// host shows where they lie; whatever then writes into either page or frees them (the next
// frame's drawing too), the host still shows the picture that was flipped, with its top
// bytes cleared.
TEST_F(FlipTest, TheShownPictureOutlastsWhatComesAfterTheFlip) {
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"Lock", [this] { fill(primary, 0x00FF00); }},
        {"BltFast",
         [this] {
             LPDIRECTDRAWSURFACE sheet = make_surface(64, 64);
             fill(sheet, 0x00FF00);
             RECT r{0, 0, 64, 64};
             ASSERT_EQ(primary->BltFast(0, 0, sheet, &r, DDBLTFAST_NOCOLORKEY), DD_OK);
         }},
        {"the next frame",
         [this] {
             LPDIRECTDRAWSURFACE sheet = make_surface(64, 32);
             fill(sheet, 0x00FF00);
             RECT r{0, 0, 64, 32};
             for (int y = 0; y < 480; y += 32)
                 for (int x = 0; x < 640; x += 64) ASSERT_EQ(back->BltFast(x, y, sheet, &r, 0), DD_OK);
         }},
        {"GetDC",
         [this] {
             HDC dc = nullptr;
             ASSERT_EQ(primary->GetDC(&dc), DD_OK);
             SetPixel(dc, 0, 0, RGB(0, 255, 0));
             ASSERT_EQ(primary->ReleaseDC(dc), DD_OK);
         }},
        {"Restore",
         [this] {
             headless::lose_surfaces();
             ASSERT_EQ(primary->Restore(), DD_OK);  // refills the pages with the lost pattern
         }},
        {"Release",
         [this] {
             close_display();
             // Memory of the same size, likely where the pages were (ASan sees any read of them).
             std::vector<uint32_t> scribble(640 * 480 * 2, 0x00FF00);
             EXPECT_EQ(scribble.back(), 0x00FF00u);
         }},
    };
    for (headless::FrameMode mode : {headless::FrameMode::DrawnInFrame, headless::FrameMode::PagesInPlace,
                                     headless::FrameMode::Converted})
        for (const auto& [name, write] : writes) {
            SCOPED_TRACE(name);
            SCOPED_TRACE(static_cast<int>(mode));
            close_display();
            ASSERT_TRUE(open_display(32));
            headless::set_frame_mode(mode);
            draw_picture();
            write_value(back, 7, 3, 0xAB000000u | kExactColours[colour_at(7, 3)]);  // a stray top byte
            ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
            write();
            const uint32_t* frame = headless::last_frame();
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(pixels_off_the_picture(frame), 0);
        }
}

// A driver that looks only between frames gets the picture flipped until the layer starts
// drawing the next one over it, and nothing after that (never a half-drawn frame); a
// picture it has looked at stays.
TEST_F(FlipTest, ALookBetweenFramesSeesTheFlippedPictureAndNeverAHalfDrawnOne) {
    ASSERT_TRUE(open_display(32));
    headless::set_looks_between_frames(true);
    LPDIRECTDRAWSURFACE sheet = make_surface(32, 32);
    fill(sheet, 0x123456);
    RECT r{0, 0, 32, 32};
    const auto draw_frame = [&] {
        draw_picture();  // through Lock: drawn in the layer's memory
        for (int x = 0; x < 640; x += 32) ASSERT_EQ(back->BltFast(x, 0, sheet, &r, 0), DD_OK);
    };
    for (bool look : {true, false, true}) {
        SCOPED_TRACE(look);
        draw_frame();
        ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
        if (look) {
            const uint32_t* shown = headless::last_frame();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown[5], 0x123456u);
            EXPECT_EQ(shown[640 * 100 + 5], kExactColours[colour_at(5, 100)]);
        }
        // The next frame starts in the host's frame, over the picture shown.
        ASSERT_EQ(back->BltFast(0, 0, sheet, &r, 0), DD_OK);
        const uint32_t* after = headless::last_frame();
        if (look) {
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(after[640 * 100 + 5], kExactColours[colour_at(5, 100)]);
        } else {
            EXPECT_EQ(after, nullptr);
        }
    }
}

TEST_F(FlipTest, EightBitsWithoutAPaletteShowTheDefaultColourCube) {
    ASSERT_TRUE(open_display(8));
    const uint32_t expected[][2] = {{0, 0x000000},   {3, 0x0000FF},   {28, 0x00FF00},
                                    {224, 0xFF0000}, {255, 0xFFFFFF}, {0x49, 0x484855}};
    for (int i = 0; i < 6; ++i) write_value(back, i, 0, expected[i][0]);
    ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(headless::last_frame()[i], expected[i][1]) << expected[i][0];
}

TEST(FrameConversion, SixteenBitTablesAgreeWithThe565RuleForEveryValue) {
    std::vector<uint16_t> all(65536);
    for (uint32_t v = 0; v < 65536; ++v) all[v] = uint16_t(v);
    std::vector<uint32_t> out(65536);
    tublo::ddraw::convert_to_xrgb(reinterpret_cast<const uint8_t*>(all.data()), 512, 256, 256, 16, nullptr,
                                  out.data(), 256 * 4);
    int wrong = 0;
    for (uint32_t v = 0; v < 65536; ++v) wrong += out[v] != tublo::ddraw::rgb_from_565(v);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(out[0xF800], 0xFF0000u);
    EXPECT_EQ(out[0x07E0], 0x00FF00u);
    EXPECT_EQ(out[0x001F], 0x0000FFu);
    EXPECT_EQ(out[0x8410], 0x848284u);
}

}  // namespace
