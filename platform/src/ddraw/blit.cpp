// BltFast: an unscaled rectangle copy, opaque or leaving out the source's colour-key
// pixels. It never clips: the game cuts its rectangles itself, and anything not wholly
// inside both surfaces is refused with DDERR_INVALIDRECT before a pixel is touched.
// Opaque rows are inline vector copies (32 bytes a step with AVX2 from 16 bits up, tile
// rows unrolled), memcpy at 32 bits without AVX2; keyed rows compare 16 or 32 bytes of
// pixels with the key at once (at 24 bits through SSSE3 shuffles), where simd() allows,
// else the plain loops.
#include <cstring>

#include "chain.h"
#include "copy.h"
#include "notice.h"
#include "pixel_format.h"
#include "surface.h"

#ifdef TUBLO_X86_SIMD
#include <immintrin.h>
#elif defined(TUBLO_SSE_SIMD)
#include <tmmintrin.h>
#endif

namespace tublo::ddraw {
namespace {

// A row of a copy between different surfaces. Tiles and sprites are a few dozen bytes
// wide, so inline vector moves beat a library call per row.
inline void copy_row(uint8_t* out, const uint8_t* in, size_t n) {
#ifdef TUBLO_SSE_SIMD
    if (n >= 16) {
        const auto copy16 = [](uint8_t* to, const uint8_t* from) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        };
        size_t i = 0;
        for (; i + 16 <= n; i += 16) copy16(out + i, in + i);
        if (i < n) copy16(out + n - 16, in + n - 16);  // the rest, overlapping the last step
        return;
    }
#endif
    std::memcpy(out, in, n);
}

// Whether the library's memcpy is the quicker for 32-bit rows (128 bytes a tile row): on x86
// it is; in the browser each memcpy is a memory.copy that calls into the engine, and the
// inline vector moves win.
#if defined(TUBLO_SSE_SIMD) && !defined(TUBLO_X86_SIMD)
constexpr bool kLibraryCopiesWideRows = false;
#else
constexpr bool kLibraryCopiesWideRows = true;
#endif

// One pixel of a keyed copy, with the pixel size known to the compiler.
template <int Bytes>
inline void keyed_pixel(const uint8_t* in, uint8_t* out, uint32_t key, uint32_t mask) {
    const uint32_t value = load_value(in, Bytes);
    if ((value & mask) != key) store_value(out, Bytes, value);
}

// A keyed row pixel by pixel, in either direction (for copies within one surface).
template <int Bytes>
void keyed_row_scalar(const uint8_t* in, uint8_t* out, int w, uint32_t key, uint32_t mask, bool backwards) {
    for (int j = 0; j < w; ++j) {
        const int k = backwards ? w - 1 - j : j;
        keyed_pixel<Bytes>(in + k * Bytes, out + k * Bytes, key, mask);
    }
}

// The rows of a copy between different surfaces. The target's rows lie a screen row
// (kilobytes) apart, a stride the processor does not guess when the copy is narrow, so
// each step asks for the target row some rows ahead before its own stores wait on one: a
// frame drawn into the host's frame mostly finds it in memory, not in the caches, and
// twelve rows ahead drew the game's frame about a tenth quicker than four.
struct Rows {
    static constexpr int kAhead = 12;
    const uint8_t* in;
    std::ptrdiff_t in_pitch;
    uint8_t* out;
    std::ptrdiff_t out_pitch;
    int h;
    size_t row_bytes;

    // A read prefetch into L1: the base x86-64 instruction set has no write prefetch (GCC
    // drops the hint), and a line nobody shares arrives writable anyway. Always inlined:
    // GCC takes a function of nothing but prefetches for one without effects and drops
    // the calls.
    __attribute__((always_inline)) void prefetch(int i) const {
        const uint8_t* p = out + i * out_pitch;
        for (size_t b = 0; b < row_bytes; b += 64) __builtin_prefetch(p + b, 0, 3);
        __builtin_prefetch(p + row_bytes - 1, 0, 3);
    }
    __attribute__((always_inline)) void start() const {
        for (int i = 0; i < kAhead && i < h; ++i) prefetch(i);
    }
    __attribute__((always_inline)) void ahead(int i) const {
        if (i + kAhead < h) prefetch(i + kAhead);
    }
    // Always inlined, so that a row given by a function of a wider instruction set is
    // inlined too.
    template <class Row>
    __attribute__((always_inline)) void each(Row row) const {
        start();
        const uint8_t* from = in;
        uint8_t* to = out;
        for (int i = 0; i < h; ++i, from += in_pitch, to += out_pitch) {
            ahead(i);
            row(from, to);
        }
    }
};

// The rows of a keyed copy between different surfaces, pixel by pixel.
template <int Bytes>
void keyed_rows_plain(const Rows& rows, int w, uint32_t key, uint32_t mask) {
    rows.each(
        [=](const uint8_t* from, uint8_t* to) { keyed_row_scalar<Bytes>(from, to, w, key, mask, false); });
}

#ifdef TUBLO_SSE_SIMD
// The lanes of `pixels` whose colour bits equal the key, as all-ones.
template <int Bytes>
inline __m128i key_lanes(__m128i pixels, __m128i key, __m128i mask) {
    if constexpr (Bytes == 1) return _mm_cmpeq_epi8(pixels, key);
    if constexpr (Bytes == 2) return _mm_cmpeq_epi16(pixels, key);
    return _mm_cmpeq_epi32(_mm_and_si128(pixels, mask), key);
}

// The target where `keep` is all-ones, else the source.
inline __m128i select(__m128i keep, __m128i target, __m128i source) {
    return _mm_or_si128(_mm_and_si128(keep, target), _mm_andnot_si128(keep, source));
}

// A keyed row at 8, 16 or 32 bits between different surfaces, 16 bytes at a time: the
// target keeps its pixels where the source has the key. No branch on the pixels: sprite
// edges are too irregular to predict, and a store of unchanged pixels costs less.
template <int Bytes>
void keyed_row(const uint8_t* in, uint8_t* out, int w, uint32_t key, uint32_t mask) {
    const __m128i vkey = Bytes == 1   ? _mm_set1_epi8(static_cast<char>(key))
                         : Bytes == 2 ? _mm_set1_epi16(static_cast<short>(key))
                                      : _mm_set1_epi32(static_cast<int>(key));
    const __m128i vmask = _mm_set1_epi32(static_cast<int>(mask));
    constexpr int kLanes = 16 / Bytes;
    int j = 0;
    for (; j + kLanes <= w; j += kLanes) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j * Bytes));
        __m128i* o = reinterpret_cast<__m128i*>(out + j * Bytes);
        _mm_storeu_si128(o, select(key_lanes<Bytes>(s, vkey, vmask), _mm_loadu_si128(o), s));
    }
    for (; j < w; ++j) keyed_pixel<Bytes>(in + j * Bytes, out + j * Bytes, key, mask);
}

// Four 24-bit pixels of a keyed copy: the 16 bytes at `in` and `out` hold them from byte
// Skip on. A shuffle spreads them into 32-bit lanes to compare with the key, another
// brings the lanes' verdicts back onto their bytes. Only the pixels' 12 bytes are
// stored, so the next step's load never waits on a store it half overlaps.
template <int Skip>
TUBLO_SSSE3 __attribute__((always_inline)) inline void keyed_step_24(const uint8_t* in, uint8_t* out,
                                                                     __m128i key) {
    const __m128i expand =
        _mm_setr_epi8(Skip, Skip + 1, Skip + 2, -1, Skip + 3, Skip + 4, Skip + 5, -1, Skip + 6, Skip + 7,
                      Skip + 8, -1, Skip + 9, Skip + 10, Skip + 11, -1);
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12, -1, -1, -1, -1);
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i keep = _mm_shuffle_epi8(_mm_cmpeq_epi32(_mm_shuffle_epi8(s, expand), key), spread);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i v = select(keep, _mm_srli_si128(d, Skip), _mm_srli_si128(s, Skip));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + Skip), v);
    const uint32_t last = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
    std::memcpy(out + Skip + 8, &last, 4);
}

// Sixteen 24-bit pixels (48 bytes) of a keyed copy at once, with whole 16-byte stores: the
// three source vectors are spread into four of 32-bit lanes to compare with the key (as the
// frame conversion spreads them), and the four verdicts are shuffled back onto the 48 bytes,
// byte b taking the verdict of pixel b / 3.
TUBLO_SSSE3 __attribute__((always_inline)) inline void keyed_block_24(const uint8_t* in, uint8_t* out,
                                                                      __m128i key) {
    const __m128i expand = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i expand_last = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m128i* from = reinterpret_cast<const __m128i*>(in);
    const __m128i s0 = _mm_loadu_si128(from), s1 = _mm_loadu_si128(from + 1), s2 = _mm_loadu_si128(from + 2);
    const __m128i k0 = _mm_cmpeq_epi32(_mm_shuffle_epi8(s0, expand), key);  // pixels 0-3
    const __m128i k1 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_alignr_epi8(s1, s0, 12), expand), key);  // 4-7
    const __m128i k2 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_alignr_epi8(s2, s1, 8), expand), key);   // 8-11
    const __m128i k3 = _mm_cmpeq_epi32(_mm_shuffle_epi8(s2, expand_last), key);                      // 12-15
    const auto onto = [](__m128i a, __m128i a_bytes, __m128i b, __m128i b_bytes) TUBLO_SSSE3 {
        return _mm_or_si128(_mm_shuffle_epi8(a, a_bytes), _mm_shuffle_epi8(b, b_bytes));
    };
    const __m128i keep0 = onto(k0, _mm_setr_epi8(0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12, -1, -1, -1, -1),  //
                               k1, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 4));
    const __m128i keep1 =
        onto(k1, _mm_setr_epi8(4, 4, 8, 8, 8, 12, 12, 12, -1, -1, -1, -1, -1, -1, -1, -1),  //
             k2, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 4, 4, 4, 8, 8));
    const __m128i keep2 =
        onto(k2, _mm_setr_epi8(8, 12, 12, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),  //
             k3, _mm_setr_epi8(-1, -1, -1, -1, 0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12));
    __m128i* to = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(to, select(keep0, _mm_loadu_si128(to), s0));
    _mm_storeu_si128(to + 1, select(keep1, _mm_loadu_si128(to + 1), s1));
    _mm_storeu_si128(to + 2, select(keep2, _mm_loadu_si128(to + 2), s2));
}

// The rows of a keyed copy at 24 bits, sixteen pixels a step, then four. A row's last four
// pixels are one more step that ends with the row (a 16-byte load never reaches past it);
// where that step covers pixels already drawn it draws them again the same way.
TUBLO_SSSE3 void keyed_rows_24_ssse3(const Rows& rows, int w, uint32_t key) {
    const __m128i vkey = _mm_set1_epi32(static_cast<int>(key));
    rows.start();
    const uint8_t* from = rows.in;
    uint8_t* to = rows.out;
    for (int i = 0; i < rows.h; ++i, from += rows.in_pitch, to += rows.out_pitch) {
        rows.ahead(i);
        if (w < 6) {
            for (int j = 0; j < w; ++j) keyed_pixel<3>(from + 3 * j, to + 3 * j, key, 0x00FFFFFF);
            continue;
        }
        int j = 0;
        for (; j + 16 <= w; j += 16) keyed_block_24(from + 3 * j, to + 3 * j, vkey);
        for (; j + 6 <= w; j += 4) keyed_step_24<0>(from + 3 * j, to + 3 * j, vkey);
        for (; j < w - 4; ++j) keyed_pixel<3>(from + 3 * j, to + 3 * j, key, 0x00FFFFFF);  // at most one
        if (j < w) keyed_step_24<4>(from + 3 * w - 16, to + 3 * w - 16, vkey);
    }
}
#else
// Never called (simd() is Plain without the vector forms); keeps copy_rect's one shape.
template <int Bytes>
void keyed_row(const uint8_t* in, uint8_t* out, int w, uint32_t key, uint32_t mask) {
    keyed_row_scalar<Bytes>(in, out, w, key, mask, false);
}
#endif

#ifdef TUBLO_X86_SIMD
// Opaque rows of exactly Bytes bytes, a whole number of 32-byte steps: a tile's row at 16,
// 24 and 32 bits (64, 96 and 128 bytes). All loads, then all stores, with no loop or tail
// test between them: about a tenth quicker on a screen of tiles than the general loop.
template <size_t Bytes>
__attribute__((target("avx2"))) void opaque_rows_avx2_fixed(const Rows& rows) {
    static_assert(Bytes % 32 == 0 && Bytes <= 128);
    rows.each([](const uint8_t* from, uint8_t* to) __attribute__((target("avx2"))) {
        __m256i v[Bytes / 32];
#pragma GCC unroll 4
        for (size_t k = 0; k < Bytes / 32; ++k)
            v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32 * k));
#pragma GCC unroll 4
        for (size_t k = 0; k < Bytes / 32; ++k)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32 * k), v[k]);
    });
}

// Opaque rows of 32 bytes or more, 32 bytes a step, the last step ending with the row
// (overlapping the one before it).
__attribute__((target("avx2"))) void opaque_rows_avx2(const Rows& rows) {
    const size_t n = rows.row_bytes;
    switch (n) {
        case 64:
            return opaque_rows_avx2_fixed<64>(rows);
        case 96:
            return opaque_rows_avx2_fixed<96>(rows);
        case 128:
            return opaque_rows_avx2_fixed<128>(rows);
        default:
            break;
    }
    rows.each([n](const uint8_t* from, uint8_t* to) __attribute__((target("avx2"))) {
        // Source first: clang-format 14 takes a lambda's first `uint8_t*` before an attribute
        // for a multiplication.
        const auto copy32 = [](const uint8_t* in, uint8_t* out) __attribute__((target("avx2"))) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
        };
        size_t j = 0;
        for (; j + 32 <= n; j += 32) copy32(from + j, to + j);
        if (j < n) copy32(from + n - 32, to + n - 32);
    });
}

// As keyed_row at 16 or 32 bits, 32 bytes a step; the rest of a row (under 32 bytes) by
// keyed_row. (An 8-bit sprite row is 32 bytes: one step either way.)
template <int Bytes>
__attribute__((target("avx2"))) void keyed_rows_avx2(const Rows& rows, int w, uint32_t key, uint32_t mask) {
    static_assert(Bytes == 2 || Bytes == 4);
    const __m256i vkey =
        Bytes == 2 ? _mm256_set1_epi16(static_cast<short>(key)) : _mm256_set1_epi32(static_cast<int>(key));
    const __m256i vmask = _mm256_set1_epi32(static_cast<int>(mask));
    constexpr int kLanes = 32 / Bytes;
    rows.each([=](const uint8_t* in, uint8_t* out) __attribute__((target("avx2"))) {
        int j = 0;
        for (; j + kLanes <= w; j += kLanes) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j * Bytes));
            __m256i* o = reinterpret_cast<__m256i*>(out + j * Bytes);
            const __m256i keep = Bytes == 2 ? _mm256_cmpeq_epi16(s, vkey)
                                            : _mm256_cmpeq_epi32(_mm256_and_si256(s, vmask), vkey);
            _mm256_storeu_si256(o, _mm256_blendv_epi8(s, _mm256_loadu_si256(o), keep));
        }
        if (j < w) keyed_row<Bytes>(in + j * Bytes, out + j * Bytes, w - j, key, mask);
    });
}
#endif

}  // namespace

HRESULT Surface::BltFast(DWORD dwX, DWORD dwY, LPDIRECTDRAWSURFACE lpDDSrcSurface, LPRECT lpSrcRect,
                         DWORD dwTrans) {
    if (!lpDDSrcSurface) return DDERR_INVALIDPARAMS;
    if (dwTrans & DDBLTFAST_DESTCOLORKEY) {
        say_unsupported("BltFast: DDBLTFAST_DESTCOLORKEY");
        return DDERR_UNSUPPORTED;
    }
    if (dwTrans & ~DWORD(DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT)) return DDERR_INVALIDPARAMS;
    // Every surface comes from CreateSurface, so it is one of ours.
    Surface& source = *static_cast<Surface*>(lpDDSrcSurface);
    if (lost_ || source.lost_) return DDERR_SURFACELOST;
    if (busy() || source.busy()) return DDERR_SURFACEBUSY;
    if (source.bpp_ != bpp_) return DDERR_INVALIDPIXELFORMAT;

    // Field by field into registers: callers fill the rectangle a field at a time just
    // before the call, and one wide load of it would wait for every earlier pixel store.
    const LONG left = lpSrcRect ? lpSrcRect->left : 0, top = lpSrcRect ? lpSrcRect->top : 0;
    const LONG right = lpSrcRect ? lpSrcRect->right : source.width_;
    const LONG bottom = lpSrcRect ? lpSrcRect->bottom : source.height_;
    if (left < 0 || top < 0 || left >= right || top >= bottom || right > source.width_ ||
        bottom > source.height_)
        return DDERR_INVALIDRECT;
    // In 64 bits: a negative position the caller cast to DWORD is a huge one here.
    if (uint64_t(dwX) + uint64_t(right - left) > uint64_t(width_) ||
        uint64_t(dwY) + uint64_t(bottom - top) > uint64_t(height_))
        return DDERR_INVALIDRECT;

    const bool keyed = (dwTrans & DDBLTFAST_SRCCOLORKEY) != 0;
    if (keyed && !source.has_source_key_) return DDERR_NOCOLORKEY;
    // The source first: making a page's picture whole never moves the target's memory.
    if (&source != this) source.whole_pixels(false);
    if (target_pixels(static_cast<int>(dwX), static_cast<int>(dwY), source, left, top, right - left,
                      bottom - top, keyed))
        copy_rect(static_cast<int>(dwX), static_cast<int>(dwY), source, left, top, right - left, bottom - top,
                  keyed);
    return DD_OK;
}

bool Surface::target_pixels(int x, int y, Surface& source, int left, int top, int w, int h, bool keyed) {
    if (!chain_) {
        before_change();
        return true;
    }
    if (role_ == Role::Primary) {
        whole_pixels(true);
        return true;
    }
    // A copy from a page is not one to write down.
    pixels_ = chain_->draw_back(x, y, w, h, keyed, source.chain_ ? nullptr : &source, left, top);
    return pixels_ != nullptr;
}

void Surface::copy_rect(int x, int y, Surface& source, int left, int top, int w, int h, bool keyed) {
    const size_t row_bytes = static_cast<size_t>(w) * bytes_;
    const uint8_t* in = source.row(top) + static_cast<std::ptrdiff_t>(left) * bytes_;
    uint8_t* out = row(y) + static_cast<std::ptrdiff_t>(x) * bytes_;
    const uint32_t mask = key_mask(bpp_);
    const uint32_t key = source.source_key_.dwColorSpaceLowValue & mask;

    if (&source == this) {
        // A copy within one surface may overlap: walk the rows (and, when keyed, the
        // pixels) in the order that reads every source pixel before it is overwritten.
        const bool backwards = y > top || (y == top && x > left);
        for (int i = 0; i < h; ++i) {
            const std::ptrdiff_t offset = (backwards ? h - 1 - i : i) * pitch_;
            const uint8_t* from = in + offset;
            uint8_t* to = out + offset;
            if (!keyed) {
                std::memmove(to, from, row_bytes);
                continue;
            }
            switch (bytes_) {
                case 1:
                    keyed_row_scalar<1>(from, to, w, key, mask, backwards);
                    break;
                case 2:
                    keyed_row_scalar<2>(from, to, w, key, mask, backwards);
                    break;
                case 3:
                    keyed_row_scalar<3>(from, to, w, key, mask, backwards);
                    break;
                default:
                    keyed_row_scalar<4>(from, to, w, key, mask, backwards);
                    break;
            }
        }
        return;
    }

    copy_pixels(out, pitch_, in, source.pitch_, w, h, bytes_, keyed, key, mask);
}

void copy_pixels(uint8_t* out, std::ptrdiff_t out_pitch, const uint8_t* in, std::ptrdiff_t in_pitch, int w,
                 int h, int bytes, bool keyed, uint32_t key, uint32_t mask) {
    const size_t row_bytes = static_cast<size_t>(w) * bytes;
    const Rows rows{in, in_pitch, out, out_pitch, h, row_bytes};
    const Simd level = simd();
    if (!keyed) {
        // AVX2 moves rows of 32 bytes and more itself (at 16 bits and up: 8-bit tile rows are
        // 32 bytes, as quick with SSE2); without it 32-bit rows (128 bytes per tile row) are
        // long enough for the library's copy, where it is the quicker.
#ifdef TUBLO_X86_SIMD
        if (level >= Simd::Avx2 && bytes >= 2 && row_bytes >= 32) return opaque_rows_avx2(rows);
#endif
        if ((bytes == 4 && kLibraryCopiesWideRows) || level == Simd::Plain)
            rows.each([row_bytes](const uint8_t* from, uint8_t* to) { std::memcpy(to, from, row_bytes); });
        else
            rows.each([row_bytes](const uint8_t* from, uint8_t* to) { copy_row(to, from, row_bytes); });
        return;
    }
    if (level == Simd::Plain) {
        switch (bytes) {
            case 1:
                return keyed_rows_plain<1>(rows, w, key, mask);
            case 2:
                return keyed_rows_plain<2>(rows, w, key, mask);
            case 3:
                return keyed_rows_plain<3>(rows, w, key, mask);
            default:
                return keyed_rows_plain<4>(rows, w, key, mask);
        }
    }
#ifdef TUBLO_X86_SIMD
    if (level >= Simd::Avx2 && bytes == 2) return keyed_rows_avx2<2>(rows, w, key, mask);
    if (level >= Simd::Avx2 && bytes == 4) return keyed_rows_avx2<4>(rows, w, key, mask);
#endif
    switch (bytes) {
        case 1:
            rows.each([=](const uint8_t* from, uint8_t* to) { keyed_row<1>(from, to, w, key, mask); });
            break;
        case 2:
            rows.each([=](const uint8_t* from, uint8_t* to) { keyed_row<2>(from, to, w, key, mask); });
            break;
        case 3:
#ifdef TUBLO_SSE_SIMD
            if (level >= Simd::Ssse3) {
                keyed_rows_24_ssse3(rows, w, key);
                break;
            }
#endif
            keyed_rows_plain<3>(rows, w, key, mask);
            break;
        default:
            rows.each([=](const uint8_t* from, uint8_t* to) { keyed_row<4>(from, to, w, key, mask); });
            break;
    }
}

}  // namespace tublo::ddraw
