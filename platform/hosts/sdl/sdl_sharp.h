// The sharp filter done on the CPU in one pass, for SDL's software renderer (where its own
// two passes, an enlarged target texture and a linear stretch, cost some 8 ms a frame at
// 1024x768): each output pixel is what enlarging the 640x480 frame by whole pixels and then
// smoothing it down bilinearly would give, read straight from the frame, so it blends at
// most the two neighbouring frame pixels on each axis and copies one wherever both fall on
// the same. The tables are made when the size changes, never per frame. No SDL here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sdl_host {

class SharpScaler {
public:
    // For a picture of out_w x out_h from the 640x480 frame enlarged upscale_x x upscale_y
    // times first (sdl_scale.h's Placement); a size it already has costs nothing.
    void resize(int out_w, int out_h, int upscale_x, int upscale_y);
    int width() const { return int(x_.size()); }
    int height() const { return int(y_.size()); }

    // Writes the scaled picture of `frame` (640x480 of 0x00RRGGBB, top bytes ignored) into
    // `out` (width() x height() of 0x00RRGGBB). Pitches in bytes.
    void scale(const uint32_t* frame, std::ptrdiff_t frame_pitch, uint32_t* out,
               std::ptrdiff_t out_pitch) const;

    // One axis' sample: the two frame pixels and the second's weight out of 256 (0: the
    // first alone). Exposed for the tests.
    struct Tap {
        uint16_t first, second;
        uint16_t weight;
    };
    static std::vector<Tap> taps(int out_size, int frame_size, int upscale);

private:
    struct Row {
        std::vector<uint32_t> pixels;  // a frame row scaled across, width() long
        int frame_row = -1;            // which (-1: none yet)
    };
    const uint32_t* across(const uint32_t* frame, std::ptrdiff_t frame_pitch, int row, int keep) const;

    std::vector<Tap> x_, y_;
    std::vector<uint16_t> pairs_;    // across: the first of the two frame pixels each sample mixes
    std::vector<uint16_t> weights_;  // and its weights, eight 16-bit lanes a sample
    int upscale_x_ = 0, upscale_y_ = 0;
    mutable Row rows_[2];  // the two frame rows the last output rows were made from
};

}  // namespace sdl_host
