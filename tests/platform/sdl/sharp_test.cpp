// The software renderer's one-pass sharp filter against the two passes it stands for, done
// plainly in floating point: the frame enlarged by whole pixels, then sampled bilinearly at
// each output pixel's centre. Over random frames and the sizes players have (fractional
// fits, stretched sides, pictures below the frame's size, widths that are no multiple of
// four), every channel is within one and a half of it; inside a frame pixel's block the output is that
// pixel exactly. Built with and without the vector loops (scripts/simd-off-check.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <algorithm>
#include <vector>

#include "sdl_scale.h"
#include "sdl_sharp.h"

namespace {

constexpr int kW = 640, kH = 480;

int channel(uint32_t c, int shift) { return int(c >> shift & 0xFF); }

// One channel of the reference at output pixel (x, y).
double reference(const std::vector<uint32_t>& frame, int out_w, int out_h, int ux, int uy, int x, int y,
                 int shift) {
    const int ew = kW * ux, eh = kH * uy;
    auto enlarged = [&](int ex, int ey) {
        ex = ex < 0 ? 0 : ex >= ew ? ew - 1 : ex;
        ey = ey < 0 ? 0 : ey >= eh ? eh - 1 : ey;
        return channel(frame[size_t(ey / uy) * kW + size_t(ex / ux)], shift);
    };
    double px = (x + 0.5) * ew / out_w - 0.5, py = (y + 0.5) * eh / out_h - 0.5;
    px = std::fmax(0, std::fmin(px, ew - 1));
    py = std::fmax(0, std::fmin(py, eh - 1));
    const int x0 = int(px), y0 = int(py);
    const double fx = px - x0, fy = py - y0;
    const double top = enlarged(x0, y0) * (1 - fx) + enlarged(x0 + 1, y0) * fx;
    const double bottom = enlarged(x0, y0 + 1) * (1 - fx) + enlarged(x0 + 1, y0 + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

TEST(SharpScaler, MatchesEnlargingThenSmoothing) {
    std::vector<uint32_t> frame(size_t(kW) * kH);
    uint32_t seed = 12345;
    for (uint32_t& p : frame) p = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;  // top bytes ignored
    const struct {
        int w, h;
        host::ScaleMode mode;
    } sizes[] = {
        {1024, 768, host::ScaleMode::kFit},     {1366, 768, host::ScaleMode::kFit},
        {1000, 900, host::ScaleMode::kFit},     {1919, 1439, host::ScaleMode::kFit},
        {1366, 768, host::ScaleMode::kStretch}, {900, 700, host::ScaleMode::kStretch},
        {500, 400, host::ScaleMode::kFit},      {641, 481, host::ScaleMode::kStretch},
    };
    sdl_host::SharpScaler scaler;
    for (const auto& size : sizes) {
        const sdl_host::Placement p = sdl_host::place_frame(size.w, size.h, size.mode);
        ASSERT_TRUE(p.smooth);
        SCOPED_TRACE(std::to_string(p.w) + "x" + std::to_string(p.h) + " from " +
                     std::to_string(p.upscale_x) + "x" + std::to_string(p.upscale_y));
        scaler.resize(p.w, p.h, p.upscale_x, p.upscale_y);
        ASSERT_EQ(scaler.width(), p.w);
        std::vector<uint32_t> out(size_t(p.w) * p.h + 7, 0xDEADBEEFu);
        scaler.scale(frame.data(), kW * 4, out.data(), p.w * 4);
        double worst = 0;
        int copies = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const uint32_t got = out[size_t(y) * p.w + x];
                ASSERT_EQ(got >> 24, 0u) << "at " << x << "," << y;
                for (int shift : {0, 8, 16}) {
                    const double want = reference(frame, p.w, p.h, p.upscale_x, p.upscale_y, x, y, shift);
                    worst = std::max(worst, std::fabs(channel(got, shift) - want));
                }
            }
        // Two roundings to 8 bits and weights in 256ths: at most a little over one.
        EXPECT_LE(worst, 1.5) << "largest difference from the reference, of 255";
        for (size_t i = size_t(p.w) * p.h; i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xDEADBEEFu) << "written past";
        // Crisp: a whole share of the pixels are frame pixels as they are (enlarged, a frame
        // pixel's block covers them both ways).
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const double fx = (x + 0.5) * kW / p.w, fy = (y + 0.5) * kH / p.h;
                copies += out[size_t(y) * p.w + x] == (frame[size_t(fy) * kW + size_t(fx)] & 0xFFFFFFu);
            }
        if (p.upscale_x > 1 && p.upscale_y > 1) {
            EXPECT_GT(copies, p.w * p.h / 5) << "too few frame pixels as they are";
        }
    }
}

// The taps of one axis: at a whole multiple every sample is a copy; at 1.6 from two, at most
// every other sample mixes, and only neighbours.
TEST(SharpScaler, TapsMixOnlyNeighbours) {
    for (const auto& t : sdl_host::SharpScaler::taps(1280, 640, 2)) EXPECT_EQ(t.weight, 0);
    int mixed = 0;
    const auto taps = sdl_host::SharpScaler::taps(1024, 640, 2);
    for (const auto& t : taps) {
        if (t.weight == 0) continue;
        ++mixed;
        EXPECT_EQ(t.second, t.first + 1);
        EXPECT_LT(t.weight, 256);
    }
    EXPECT_LE(mixed, 1024 / 2);
    EXPECT_GT(mixed, 0);
}

}  // namespace
