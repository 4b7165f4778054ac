// The sdl host's frame texture and the order of its colours. SDL's GL renderers hand an
// RGB888 texture (the layer's 0x00RRGGBB words) to GL as BGRA. Mesa's software GL
// (llvmpipe, where a machine has no GPU driver) keeps textures as RGBA and turns every
// uploaded BGRA pixel round one at a time: about 0.9 ms a frame on the game's thread,
// against a quarter of that for a BGR888 texture, whose upload there is a plain copy. So on
// a GL renderer a few uploads into each are timed when the window is made, and a BGR888
// texture is kept where its upload takes under half as long and saves over a quarter of a
// millisecond, well above what the host's own pass costs: the host then swaps red and blue
// itself, in one vector pass, before each upload. On a GPU both uploads are copies and the
// RGB888 texture stays.
#include <chrono>
#include <vector>

#include "sdl_host.h"

// The vector loop goes with the layer's pixel loops: a build without them (TUBLO_NO_SIMD)
// tests the plain one.
#if defined(__SSE2__) && !defined(TUBLO_NO_SIMD)
#define TUBLO_SWAP_SSE2 1
#include <emmintrin.h>
#endif

namespace sdl_host {
namespace {

TextureOrder g_order = TextureOrder::Measured;

bool is_gl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && info.name && SDL_strncmp(info.name, "opengl", 6) == 0;
}

SDL_Texture* frame_texture(SDL_Renderer* renderer, Uint32 format) {
    return SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, kFrameWidth, kFrameHeight);
}

// The best of a few frame-sized uploads into each texture, taken in turn; the first of
// each is left out (it may allocate the texture's storage).
bool bgr_uploads_faster(SDL_Texture* rgb, SDL_Texture* bgr) {
    using Clock = std::chrono::steady_clock;
    constexpr int kTimed = 3;
    std::vector<uint32_t> frame(size_t(kFrameWidth) * kFrameHeight);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint32_t(i * 2654435761u) >> 8;
    Clock::duration best[2] = {Clock::duration::max(), Clock::duration::max()};
    for (int round = 0; round <= kTimed; ++round)
        for (int k = 0; k < 2; ++k) {
            const auto start = Clock::now();
            if (SDL_UpdateTexture(k ? bgr : rgb, nullptr, frame.data(), kFrameWidth * 4) != 0) return false;
            const auto took = Clock::now() - start;
            if (round > 0 && took < best[k]) best[k] = took;
        }
    constexpr auto kSwapCost = std::chrono::microseconds(250);
    return best[1] * 2 < best[0] && best[0] - best[1] > kSwapCost;
}

}  // namespace

void set_texture_order(TextureOrder order) { g_order = order; }

bool create_frame_texture() {
    state.swap_red_blue = false;
    state.texture = frame_texture(state.renderer, SDL_PIXELFORMAT_RGB888);
    if (!state.texture) return false;
    const bool try_bgr =
        g_order == TextureOrder::Bgr || (g_order == TextureOrder::Measured && is_gl(state.renderer));
    if (!try_bgr) return true;
    SDL_Texture* bgr = frame_texture(state.renderer, SDL_PIXELFORMAT_BGR888);
    if (!bgr) return true;
    if (g_order == TextureOrder::Bgr || bgr_uploads_faster(state.texture, bgr)) {
        SDL_DestroyTexture(state.texture);
        state.texture = bgr;
        state.swap_red_blue = true;
    } else {
        SDL_DestroyTexture(bgr);
    }
    return true;
}

// 0x??RRGGBB words as 0x00BBGGRR, whole 640-pixel rows; `in` may be `out`.
void swap_red_blue(const uint32_t* in, std::ptrdiff_t in_pitch, uint32_t* out, std::ptrdiff_t out_pitch) {
    for (int y = 0; y < kFrameHeight; ++y) {
        const uint32_t* from = in + y * (in_pitch / 4);
        uint32_t* to = out + y * (out_pitch / 4);
        int x = 0;
#ifdef TUBLO_SWAP_SSE2
        const __m128i green = _mm_set1_epi32(0x0000FF00), blue = _mm_set1_epi32(0x000000FF),
                      red = _mm_set1_epi32(0x00FF0000);
        for (; x + 4 <= kFrameWidth; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
            const __m128i swapped = _mm_or_si128(_mm_and_si128(v, green),
                                                 _mm_or_si128(_mm_and_si128(_mm_slli_epi32(v, 16), red),
                                                              _mm_and_si128(_mm_srli_epi32(v, 16), blue)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), swapped);
        }
#endif
        for (; x < kFrameWidth; ++x) {
            const uint32_t p = from[x];
            to[x] = (p & 0xFF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
        }
    }
}

}  // namespace sdl_host
