// Where the sdl host puts the 640x480 frame in a window or screen of any size, by the scale
// mode (host::ScaleMode), and how it scales it there: whole pixels where the size is a whole
// multiple, otherwise the sharp filter (enlarged by whole pixels to the next whole multiple,
// then smoothed down to the size), so pixels stay crisp and even. A pure rule, no SDL.
#pragma once
#include "host.h"

namespace sdl_host {

struct Placement {
    int x, y, w, h;            // the picture's rectangle in the output; black around it
    int upscale_x, upscale_y;  // the frame is first enlarged by whole pixels this many times
    bool smooth;               // then drawn at w x h with linear filtering; false: whole pixels only
};

// A whole multiple is kept where it fills at least this share of the largest picture that
// fits (a few percent of black border rather than softened pixels).
constexpr double kWholeMultipleShare = 0.95;

// For an output of out_w x out_h pixels (either <= 0: an empty rectangle).
Placement place_frame(int out_w, int out_h, host::ScaleMode mode);

}  // namespace sdl_host
