// Frame conversion for Flip, one loop per depth over whole rows, in the widest form simd()
// allows. 8 bits: the palette as a table, AVX2 gathers where they are the faster, else
// eight indices per load (SSE2: colours paired in vector registers, runs of one index
// stored without looking each up). 16 bits: eight pixels per SSE2 step,
// each channel widened by a multiply; two 256-entry byte tables do the rest of a row. 24 bits: SSSE3
// shuffles, else four pixels from three 32-bit words. 32 bits: a copy that clears the X bytes.
#include "present.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "pixel_format.h"

#ifdef TUBLO_X86_SIMD
#include <immintrin.h>
#elif defined(TUBLO_SSE_SIMD)
#include <tmmintrin.h>
#endif

namespace tublo::ddraw {
namespace {

struct Tables565 {
    std::array<uint32_t, 256> low;
    std::array<uint32_t, 256> high;
};

const Tables565& tables_565() {
    static const Tables565 tables = [] {
        Tables565 t{};
        for (uint32_t b = 0; b < 256; ++b) {
            t.low[b] = rgb_from_565(b);        // blue and the low green bits
            t.high[b] = rgb_from_565(b << 8);  // red and the high green bits
        }
        // rgb_from_565 of each half also widens the other half's zero bits to zero, so
        // low | high == rgb_from_565(whole) for every 16-bit value.
        return t;
    }();
    return tables;
}

uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store64(uint32_t* out, uint32_t first, uint32_t second) {
    const uint64_t v = uint64_t(first) | (uint64_t(second) << 32);
    std::memcpy(out, &v, 8);
}

void row_8(const uint8_t* in, int width, const uint32_t* palette, uint32_t* out) {
    int x = 0;
    // Eight indices per load; the lookups then do not wait on byte loads.
    for (; x + 8 <= width; x += 8) {
        uint64_t v;
        std::memcpy(&v, in + x, 8);
        store64(out + x, palette[v & 0xFF], palette[(v >> 8) & 0xFF]);
        store64(out + x + 2, palette[(v >> 16) & 0xFF], palette[(v >> 24) & 0xFF]);
        store64(out + x + 4, palette[(v >> 32) & 0xFF], palette[(v >> 40) & 0xFF]);
        store64(out + x + 6, palette[(v >> 48) & 0xFF], palette[v >> 56]);
    }
    for (; x < width; ++x) out[x] = palette[in[x]];
}

#ifdef TUBLO_SSE_SIMD
// As row_8, with the looked-up colours gathered into vector registers two by two and
// stored sixteen bytes at a time: fewer instructions per pixel than pairing them in
// general registers.
void row_8_sse2(const uint8_t* in, int width, const uint32_t* palette, uint32_t* out) {
    const auto pair = [palette](uint64_t v, int shift) {
        return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(palette[(v >> shift) & 0xFF])),
                                  _mm_cvtsi32_si128(static_cast<int>(palette[(v >> (shift + 8)) & 0xFF])));
    };
    const auto eight = [&pair](uint64_t v, uint32_t* to) {
        __m128i* o = reinterpret_cast<__m128i*>(to);
        _mm_storeu_si128(o, _mm_unpacklo_epi64(pair(v, 0), pair(v, 16)));
        _mm_storeu_si128(o + 1, _mm_unpacklo_epi64(pair(v, 32), pair(v, 48)));
    };
    int x = 0;
    // Sixteen indices at a time. Sky and plain tiles give long runs of one index; sixteen
    // alike are one look-up stored four times.
    for (; x + 16 <= width; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        __m128i* o = reinterpret_cast<__m128i*>(out + x);
        // Each of the first fifteen bytes against the next.
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_srli_si128(v, 1))) & 0x7FFF) == 0x7FFF) {
            const __m128i colour = _mm_set1_epi32(static_cast<int>(palette[in[x]]));
            _mm_storeu_si128(o, colour);
            _mm_storeu_si128(o + 1, colour);
            _mm_storeu_si128(o + 2, colour);
            _mm_storeu_si128(o + 3, colour);
            continue;
        }
        uint64_t low, high;
        std::memcpy(&low, in + x, 8);
        std::memcpy(&high, in + x + 8, 8);
        eight(low, out + x);
        eight(high, out + x + 8);
    }
    for (; x + 8 <= width; x += 8) {
        uint64_t v;
        std::memcpy(&v, in + x, 8);
        eight(v, out + x);
    }
    for (; x < width; ++x) out[x] = palette[in[x]];
}
#endif

#ifdef TUBLO_X86_SIMD
// The eight pixels whose indices are the low eight bytes of `indices`.
__attribute__((target("avx2"), always_inline)) inline void gather_8(const int* table, __m128i indices,
                                                                    uint32_t* out) {
    const __m256i colours = _mm256_i32gather_epi32(table, _mm256_cvtepu8_epi32(indices), 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), colours);
}

// Eight palette entries per gather, 32 pixels per step; the rest of a row as above. The
// indices are widened from bytes, so no gather reaches past the 256 entries.
__attribute__((target("avx2"))) void row_8_avx2(const uint8_t* in, int width, const uint32_t* palette,
                                                uint32_t* out) {
    const int* table = reinterpret_cast<const int*>(palette);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 16));
        gather_8(table, a, out + x);
        gather_8(table, _mm_srli_si128(a, 8), out + x + 8);
        gather_8(table, b, out + x + 16);
        gather_8(table, _mm_srli_si128(b, 8), out + x + 24);
    }
    row_8(in + x, width - x, palette, out + x);
}

// Gathers are not fast everywhere: some processors run them as microcode, slower than the
// plain loop's loads (AMD's before Zen 4; Intel's with the Gather Data Sampling fix). So
// the first frame-sized 8-bit conversions take them and the SSE2 loop in turn, timed, and the one
// with the better best time is kept for the rest of the run.
class GatherTrial {
public:
    static constexpr int64_t kFrameSized = 320 * 240;  // smaller ones say too little

    bool decided() const { return runs_ == kRuns; }
    bool gathers_now() const { return decided() ? gathers_win_ : runs_ % 2 == 1; }
    void record(bool gathers, std::chrono::steady_clock::duration took) {
        auto& best = gathers ? best_gathers_ : best_plain_;
        best = std::min(best, took);
        if (++runs_ == kRuns) gathers_win_ = best_gathers_ < best_plain_;
    }

private:
    static constexpr int kRuns = 8;
    int runs_ = 0;
    bool gathers_win_ = false;
    std::chrono::steady_clock::duration best_plain_ = std::chrono::steady_clock::duration::max();
    std::chrono::steady_clock::duration best_gathers_ = std::chrono::steady_clock::duration::max();
};

GatherTrial g_gather_trial;

#endif

template <bool Vector>
void row_16(const uint8_t* in, int width, const Tables565& t, uint32_t* out) {
    int x = 0;
#ifdef TUBLO_SSE_SIMD
    if constexpr (Vector) {
        // Eight pixels at a time, widened as rgb_from_565 does, in 16-bit lanes. Repeating a
        // channel's top bits is a multiply: c * 33 >> 2 for five bits, c * 65 >> 4 for six.
        // Red and green are multiplied where they lie, by 264 and 8320, and the high half of
        // the product is the widened channel: (r << 11) * 264 >> 16 == r * 33 >> 2 and
        // (g << 5) * 8320 >> 16 == g * 65 >> 4. Blue and green make the low half of each
        // output pixel, red the high half.
        const __m128i red_bits = _mm_set1_epi16(static_cast<short>(0xF800)),
                      green_bits = _mm_set1_epi16(0x07E0);
        const __m128i blue_bits = _mm_set1_epi16(0x001F);
        const __m128i red_times = _mm_set1_epi16(33 << 3), green_times = _mm_set1_epi16(65 << 7);
        const __m128i blue_times = _mm_set1_epi16(33);
        for (; x + 8 <= width; x += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x));
            const __m128i r8 = _mm_mulhi_epu16(_mm_and_si128(v, red_bits), red_times);
            const __m128i g8 = _mm_mulhi_epu16(_mm_and_si128(v, green_bits), green_times);
            const __m128i b8 = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(v, blue_bits), blue_times), 2);
            const __m128i gb = _mm_or_si128(_mm_slli_epi16(g8, 8), b8);
            __m128i* o = reinterpret_cast<__m128i*>(out + x);
            _mm_storeu_si128(o, _mm_unpacklo_epi16(gb, r8));
            _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(gb, r8));
        }
    }
#endif
    for (; x < width; ++x) out[x] = t.low[in[2 * x]] | t.high[in[2 * x + 1]];
}

// Four packed pixels are three little-endian words: B0G0R0B1 G1R1B2G2 R2B3G3R3.
void row_24_words(const uint8_t* in, int width, uint32_t* out) {
    int x = 0;
    for (; x + 4 <= width; x += 4, in += 12) {
        const uint32_t a = load32(in), b = load32(in + 4), c = load32(in + 8);
        store64(out + x, a & 0x00FFFFFF, (a >> 24) | ((b & 0xFFFF) << 8));
        store64(out + x + 2, (b >> 16) | ((c & 0xFF) << 16), c >> 8);
    }
    for (; x < width; ++x, in += 3) out[x] = load_value(in, 3);
}

#ifdef TUBLO_SSE_SIMD
// Sixteen pixels (48 bytes) per step: each 16-byte load is shuffled into four pixels with
// zero X bytes. The loads stay inside the 48 bytes, so no byte past the row is read.
TUBLO_SSSE3 void row_24_ssse3(const uint8_t* in, int width, uint32_t* out) {
    const __m128i first = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i second = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    int x = 0;
    for (; x + 16 <= width; x += 16, in += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));       // bytes 0-15
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));  // 16-31
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));  // 32-47
        __m128i* o = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(o, _mm_shuffle_epi8(a, first));                              // 0-11
        _mm_storeu_si128(o + 1, _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), first));  // 12-23
        _mm_storeu_si128(o + 2, _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), first));   // 24-35
        _mm_storeu_si128(o + 3, _mm_shuffle_epi8(c, second));                         // 36-47
    }
    row_24_words(in, width - x, out + x);
}
#endif

template <bool Vector>
void row_32(const uint8_t* in, int width, uint32_t* out) {
    int x = 0;
#ifdef TUBLO_SSE_SIMD
    if constexpr (Vector) {
        const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
        for (; x + 4 <= width; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(v, colour));
        }
    }
#endif
    for (; x < width; ++x) out[x] = load32(in + 4 * x) & 0x00FFFFFF;
}

// Every row of the frame through `row(in, out)`.
template <class Row>
void each_row(const uint8_t* top, std::ptrdiff_t pitch, int height, uint32_t* out, std::ptrdiff_t step,
              Row row) {
    for (int y = 0; y < height; ++y, top += pitch, out += step) row(top, out);
}

}  // namespace

void convert_to_xrgb(const uint8_t* top, std::ptrdiff_t pitch, int width, int height, int bpp,
                     const uint32_t* palette, uint32_t* out, std::ptrdiff_t out_pitch) {
    const std::ptrdiff_t step = out_pitch / 4;
    const Simd level = simd();
    const auto rows = [&](auto row) { each_row(top, pitch, height, out, step, row); };
    switch (bpp) {
        case 8:
#ifdef TUBLO_X86_SIMD
            if (level >= Simd::Avx2) {
                const bool trial = !simd_forced() && !g_gather_trial.decided() &&
                                   int64_t(width) * height >= GatherTrial::kFrameSized;
                const bool gathers = simd_forced() || g_gather_trial.gathers_now();
                const auto start =
                    trial ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
                if (gathers)
                    rows([&](const uint8_t* in, uint32_t* o) { row_8_avx2(in, width, palette, o); });
                else
                    rows([&](const uint8_t* in, uint32_t* o) { row_8_sse2(in, width, palette, o); });
                if (trial) g_gather_trial.record(gathers, std::chrono::steady_clock::now() - start);
                break;
            }
#endif
#ifdef TUBLO_SSE_SIMD
            if (level >= Simd::Sse2) {
                rows([&](const uint8_t* in, uint32_t* o) { row_8_sse2(in, width, palette, o); });
                break;
            }
#endif
            rows([&](const uint8_t* in, uint32_t* o) { row_8(in, width, palette, o); });
            break;
        case 16: {
            const Tables565& t = tables_565();
            if (level >= Simd::Sse2)
                rows([&](const uint8_t* in, uint32_t* o) { row_16<true>(in, width, t, o); });
            else
                rows([&](const uint8_t* in, uint32_t* o) { row_16<false>(in, width, t, o); });
            break;
        }
        case 24:
#ifdef TUBLO_SSE_SIMD
            if (level >= Simd::Ssse3) {
                rows([&](const uint8_t* in, uint32_t* o) { row_24_ssse3(in, width, o); });
                break;
            }
#endif
            rows([&](const uint8_t* in, uint32_t* o) { row_24_words(in, width, o); });
            break;
        default:
            // The X byte is whatever a Lock left there; the host is promised zero.
            if (level >= Simd::Sse2)
                rows([&](const uint8_t* in, uint32_t* o) { row_32<true>(in, width, o); });
            else
                rows([&](const uint8_t* in, uint32_t* o) { row_32<false>(in, width, o); });
            break;
    }
}

}  // namespace tublo::ddraw
