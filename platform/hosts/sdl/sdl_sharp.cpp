// The one-pass sharp filter (see sdl_sharp.h). A sample's position is where bilinear
// filtering takes it in the enlarged picture (pixel centres, as GL and SDL do); its two
// neighbours there are frame pixels by whole division, so inside a frame pixel's block
// both are the same pixel and the sample is a plain copy. Each frame row the picture needs
// is scaled across once into a row kept for the next output row too; output rows are those
// rows as they are or two of them mixed, by one weight a row (in SSE2 where there is SSE2).
#include "sdl_sharp.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__) && !defined(TUBLO_NO_SIMD)
#define TUBLO_SHARP_SSE2 1
#include <emmintrin.h>
#endif

namespace sdl_host {
namespace {

constexpr int kFrameWidth = 640, kFrameHeight = 480;

// c0 and c1 mixed, c1 by w/256, each 8-bit channel rounded; 0x00RRGGBB words.
inline uint32_t mix(uint32_t c0, uint32_t c1, uint32_t w) {
    const uint32_t v = 256 - w;
    const uint32_t rb = ((c0 & 0xFF00FFu) * v + (c1 & 0xFF00FFu) * w + 0x800080u) >> 8 & 0xFF00FFu;
    const uint32_t g = ((c0 & 0x00FF00u) * v + (c1 & 0x00FF00u) * w + 0x008000u) >> 8 & 0x00FF00u;
    return rb | g;
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::taps(int out_size, int frame_size, int upscale) {
    std::vector<Tap> taps(out_size > 0 ? size_t(out_size) : 0);
    const int enlarged = frame_size * (upscale > 0 ? upscale : 1);
    const int k = enlarged / frame_size;
    for (int i = 0; i < out_size; ++i) {
        double p = (i + 0.5) * enlarged / out_size - 0.5;
        if (p < 0) p = 0;
        if (p > enlarged - 1) p = enlarged - 1;
        const int i0 = int(p);
        const int i1 = i0 + 1 < enlarged ? i0 + 1 : i0;
        Tap& t = taps[size_t(i)];
        t.first = uint16_t(i0 / k);
        t.second = uint16_t(i1 / k);
        const int w = int(std::lround((p - i0) * 256));
        t.weight = uint16_t(t.first == t.second ? 0 : w);
        if (t.weight == 256) {  // all of the second: a copy of it
            t.first = t.second;
            t.weight = 0;
        }
    }
    return taps;
}

void SharpScaler::resize(int out_w, int out_h, int upscale_x, int upscale_y) {
    if (out_w == width() && out_h == height() && upscale_x == upscale_x_ && upscale_y == upscale_y_) return;
    x_ = taps(out_w, kFrameWidth, upscale_x);
    y_ = taps(out_h, kFrameHeight, upscale_y);
    upscale_x_ = upscale_x;
    upscale_y_ = upscale_y;
    // Across, each sample as the pair of neighbours it mixes, from[pair] and from[pair + 1]
    // (the last pixel as the second of the pair before it, so no read passes the row's end),
    // with its weights as 16-bit lanes: four times 256 - w for the first, four times w.
    pairs_.resize(x_.size());
    weights_.resize(x_.size() * 8);
    for (size_t x = 0; x < x_.size(); ++x) {
        Tap t = x_[x];
        if (t.weight == 0) t.second = t.first;
        uint16_t w = t.weight;
        if (t.first == kFrameWidth - 1) {
            pairs_[x] = kFrameWidth - 2;
            w = 256;
        } else {
            pairs_[x] = t.first;
        }
        for (int lane = 0; lane < 4; ++lane) {
            weights_[x * 8 + size_t(lane)] = uint16_t(256 - w);
            weights_[x * 8 + 4 + size_t(lane)] = w;
        }
    }
    for (Row& r : rows_) {
        r.pixels.assign(x_.size(), 0);
        r.frame_row = -1;
    }
}

// Frame row `row` scaled across into one of the two kept rows (the one it is in already,
// else the one further up the frame, unless that one holds `keep`).
const uint32_t* SharpScaler::across(const uint32_t* frame, std::ptrdiff_t frame_pitch, int row,
                                    int keep) const {
    for (const Row& r : rows_)
        if (r.frame_row == row) return r.pixels.data();
    // Output rows go down the frame: the row from further up is the one not needed again.
    Row* older = rows_[0].frame_row <= rows_[1].frame_row ? &rows_[0] : &rows_[1];
    if (older->frame_row == keep && keep >= 0) older = older == &rows_[0] ? &rows_[1] : &rows_[0];
    Row& r = *older;
    r.frame_row = row;
    const uint32_t* __restrict from = frame + row * (frame_pitch / 4);
    uint32_t* __restrict to = r.pixels.data();
    const uint16_t* __restrict pairs = pairs_.data();
    const uint16_t* __restrict weights = weights_.data();
    const size_t n = x_.size();
    size_t x = 0;
#ifdef TUBLO_SHARP_SSE2
    // Two samples a register: both pixels of each pair as 16-bit lanes, times their weights,
    // the pair's halves added, rounded and shifted back to bytes.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    auto two = [&](size_t at) {
        const __m128i p =
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + pairs[at])),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + pairs[at + 1])));
        const __m128i a = _mm_mullo_epi16(
            _mm_unpacklo_epi8(p, zero), _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + at * 8)));
        const __m128i b =
            _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + at * 8 + 8)));
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);  // the top bytes cleared, as mix() leaves them
    for (; x + 4 <= n; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                         _mm_and_si128(_mm_packus_epi16(two(x), two(x + 2)), colour));
#endif
    for (; x < n; ++x) to[x] = mix(from[pairs[x]], from[pairs[x] + 1], weights[x * 8 + 4]);
    return to;
}

void SharpScaler::scale(const uint32_t* frame, std::ptrdiff_t frame_pitch, uint32_t* out,
                        std::ptrdiff_t out_pitch) const {
    for (Row& r : rows_) r.frame_row = -1;  // a new frame
    const size_t w = x_.size();
    for (size_t y = 0; y < y_.size(); ++y) {
        const Tap& ty = y_[y];
        uint32_t* to = out + y * size_t(out_pitch / 4);
        const uint32_t* a = across(frame, frame_pitch, ty.first, -1);
        if (ty.weight == 0) {
            std::memcpy(to, a, w * 4);
            continue;
        }
        const uint32_t* b = across(frame, frame_pitch, ty.second, ty.first);
        size_t x = 0;
#ifdef TUBLO_SHARP_SSE2
        // Each channel as a 16-bit lane: a + (b - a) * weight / 256, rounded, as mix() does.
        const __m128i weight = _mm_set1_epi16(int16_t(ty.weight)),
                      rest = _mm_set1_epi16(int16_t(256 - ty.weight));
        const __m128i half = _mm_set1_epi16(128), zero = _mm_setzero_si128();
        for (; x + 4 <= w; x += 4) {
            const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
            const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
            const __m128i lo = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), rest),
                                            _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), weight)),
                              half),
                8);
            const __m128i hi = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), rest),
                                            _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), weight)),
                              half),
                8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < w; ++x) to[x] = mix(a[x], b[x], ty.weight);
    }
}

}  // namespace sdl_host
