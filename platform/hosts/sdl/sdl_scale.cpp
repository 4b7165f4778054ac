// The scale rule of the sdl host's picture (see sdl_scale.h): integer arithmetic where the
// size is decided, so an output size always gives the same rectangle.
#include "sdl_scale.h"

#include <cstdint>

namespace sdl_host {
namespace {

constexpr int kWidth = 640, kHeight = 480;

int ceil_div(int a, int b) { return (a + b - 1) / b; }

// The whole multiple k centred in the output, drawn with whole pixels.
Placement whole(int out_w, int out_h, int k) {
    return {(out_w - kWidth * k) / 2, (out_h - kHeight * k) / 2, kWidth * k, kHeight * k, 1, 1, false};
}

// The largest picture with the frame's aspect that fits, centred, through the sharp filter.
Placement largest(int out_w, int out_h) {
    Placement p;
    if (int64_t(out_w) * kHeight <= int64_t(out_h) * kWidth) {  // the width is the limit
        p.w = out_w;
        p.h = int((int64_t(out_w) * kHeight * 2 + kWidth) / (2 * kWidth));  // rounded
    } else {
        p.h = out_h;
        p.w = int((int64_t(out_h) * kWidth * 2 + kHeight) / (2 * kHeight));
    }
    p.x = (out_w - p.w) / 2;
    p.y = (out_h - p.h) / 2;
    p.upscale_x = p.upscale_y = p.w > kWidth ? ceil_div(p.w, kWidth) : 1;
    p.smooth = true;
    return p;
}

// The largest whole multiple that fits; 0 when not even one does.
int whole_multiple(int out_w, int out_h) {
    const int kx = out_w / kWidth, ky = out_h / kHeight;
    return kx < ky ? kx : ky;
}

}  // namespace

Placement place_frame(int out_w, int out_h, host::ScaleMode mode) {
    if (out_w <= 0 || out_h <= 0) return {0, 0, 0, 0, 1, 1, false};
    const int k = whole_multiple(out_w, out_h);
    switch (mode) {
        case host::ScaleMode::kInteger:
            return k >= 1 ? whole(out_w, out_h, k) : largest(out_w, out_h);
        case host::ScaleMode::kStretch: {
            const bool exact = out_w % kWidth == 0 && out_h % kHeight == 0;
            if (exact) return {0, 0, out_w, out_h, 1, 1, false};
            return {0,
                    0,
                    out_w,
                    out_h,
                    out_w > kWidth ? ceil_div(out_w, kWidth) : 1,
                    out_h > kHeight ? ceil_div(out_h, kHeight) : 1,
                    true};
        }
        case host::ScaleMode::kFit:
        default: {
            const Placement fitted = largest(out_w, out_h);
            if (k >= 1 && double(kWidth * k) >= kWholeMultipleShare * fitted.w) return whole(out_w, out_h, k);
            return fitted;
        }
    }
}

}  // namespace sdl_host
