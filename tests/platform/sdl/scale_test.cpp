// The sdl host's scale rule over the screens and windows players have: common desktop sizes
// from 640x480 to 3840x2160, odd sizes a player's resizing makes, portrait screens and ones
// smaller than the frame, in each mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "sdl_scale.h"

namespace {

using host::ScaleMode;
using sdl_host::place_frame;
using sdl_host::Placement;

TEST(ScaleRule, Table) {
    struct Case {
        int out_w, out_h;
        ScaleMode mode;
        Placement want;
    };
    constexpr ScaleMode kFit = ScaleMode::kFit, kInteger = ScaleMode::kInteger,
                        kStretch = ScaleMode::kStretch;
    const Case cases[] = {
        // fit: whole multiples where they fill the screen, otherwise the sharp filter.
        {640, 480, kFit, {0, 0, 640, 480, 1, 1, false}},
        {800, 600, kFit, {0, 0, 800, 600, 2, 2, true}},
        {1024, 768, kFit, {0, 0, 1024, 768, 2, 2, true}},
        {1280, 720, kFit, {160, 0, 960, 720, 2, 2, true}},
        {1280, 800, kFit, {106, 0, 1067, 800, 2, 2, true}},
        {1280, 960, kFit, {0, 0, 1280, 960, 1, 1, false}},
        {1280, 1024, kFit, {0, 32, 1280, 960, 1, 1, false}},
        {1366, 768, kFit, {171, 0, 1024, 768, 2, 2, true}},
        {1440, 900, kFit, {120, 0, 1200, 900, 2, 2, true}},
        {1600, 900, kFit, {200, 0, 1200, 900, 2, 2, true}},
        {1600, 1200, kFit, {0, 0, 1600, 1200, 3, 3, true}},
        {1680, 1050, kFit, {140, 0, 1400, 1050, 3, 3, true}},
        {1920, 1080, kFit, {240, 0, 1440, 1080, 3, 3, true}},
        {1920, 1200, kFit, {160, 0, 1600, 1200, 3, 3, true}},
        {2560, 1440, kFit, {320, 0, 1920, 1440, 1, 1, false}},
        {2560, 1600, kFit, {213, 0, 2133, 1600, 4, 4, true}},
        {3840, 2160, kFit, {480, 0, 2880, 2160, 5, 5, true}},
        // Windows a player resized: a whole multiple within 5 % of the largest fit stays whole.
        {1000, 900, kFit, {0, 75, 1000, 750, 2, 2, true}},
        {1300, 980, kFit, {10, 10, 1280, 960, 1, 1, false}},
        {1333, 999, kFit, {26, 19, 1280, 960, 1, 1, false}},
        {1351, 1013, kFit, {0, 0, 1351, 1013, 3, 3, true}},  // 2x would leave 5.3 % unused
        {641, 481, kFit, {0, 0, 640, 480, 1, 1, false}},
        {1919, 1439, kFit, {0, 0, 1919, 1439, 3, 3, true}},  // just short of 3x: 2x is 67 %
        // Portrait, and smaller than the frame: smoothed down, never enlarged.
        {480, 640, kFit, {0, 140, 480, 360, 1, 1, true}},
        {768, 1024, kFit, {0, 224, 768, 576, 2, 2, true}},
        {1080, 1920, kFit, {0, 555, 1080, 810, 2, 2, true}},
        {320, 240, kFit, {0, 0, 320, 240, 1, 1, true}},
        {639, 480, kFit, {0, 0, 639, 479, 1, 1, true}},
        // integer: the largest whole multiple, black around it.
        {1920, 1080, kInteger, {320, 60, 1280, 960, 1, 1, false}},
        {1366, 768, kInteger, {363, 144, 640, 480, 1, 1, false}},
        {3840, 2160, kInteger, {640, 120, 2560, 1920, 1, 1, false}},
        {1351, 1013, kInteger, {35, 26, 1280, 960, 1, 1, false}},
        {480, 640, kInteger, {0, 140, 480, 360, 1, 1, true}},
        // stretch: all of it; whole pixels only where both sides are whole multiples.
        {1920, 1080, kStretch, {0, 0, 1920, 1080, 3, 3, true}},
        {1366, 768, kStretch, {0, 0, 1366, 768, 3, 2, true}},
        {1280, 960, kStretch, {0, 0, 1280, 960, 1, 1, false}},
        {1280, 480, kStretch, {0, 0, 1280, 480, 1, 1, false}},
        {1280, 1000, kStretch, {0, 0, 1280, 1000, 2, 3, true}},
        {480, 640, kStretch, {0, 0, 480, 640, 1, 2, true}},
        // Nothing to draw into.
        {0, 0, kFit, {0, 0, 0, 0, 1, 1, false}},
        {-5, 100, kStretch, {0, 0, 0, 0, 1, 1, false}},
    };
    for (const Case& c : cases) {
        const Placement p = place_frame(c.out_w, c.out_h, c.mode);
        const Placement& w = c.want;
        EXPECT_TRUE(p.x == w.x && p.y == w.y && p.w == w.w && p.h == w.h && p.upscale_x == w.upscale_x &&
                    p.upscale_y == w.upscale_y && p.smooth == w.smooth)
            << c.out_w << "x" << c.out_h << " mode " << int(c.mode) << ": got " << p.w << "x" << p.h << "+"
            << p.x << "+" << p.y << " up " << p.upscale_x << "x" << p.upscale_y
            << (p.smooth ? " smooth" : " whole");
    }
}

// Over every size a window can be dragged to, the picture stays inside the output, keeps
// the frame's aspect in fit and integer mode within a pixel's rounding, and is never smaller
// than a whole multiple that fits.
TEST(ScaleRule, EverySizeStaysInsideAndKeepsItsShape) {
    for (int w = 100; w <= 4000; w += 37)
        for (int h = 100; h <= 2400; h += 29)
            for (ScaleMode mode : {ScaleMode::kFit, ScaleMode::kInteger}) {
                const Placement p = place_frame(w, h, mode);
                ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.w <= w && p.y + p.h <= h) << w << "x" << h;
                ASSERT_LE(std::abs(p.w * 480 - p.h * 640), 640) << w << "x" << h;
                const int k = std::min(w / 640, h / 480);
                ASSERT_GE(p.w, 640 * k) << w << "x" << h;
                if (p.smooth) {
                    ASSERT_GE(p.upscale_x * 640, p.w) << "the filter enlarges at least to the size";
                    ASSERT_LT((p.upscale_x - 1) * 640, std::max(p.w, 640)) << "and no further than needed";
                }
            }
}

}  // namespace
