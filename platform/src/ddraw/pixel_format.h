// The display's pixel formats and conversions between them and 0x00RRGGBB colours:
// 8 bits = palette index, 16 = RGB 565, 24 = packed B,G,R bytes, 32 = XRGB (X ignored).
// Used by the surfaces (BltFast, Restore, Flip) and by GDI when it draws into a surface.
// Also which vector instructions the pixel loops may use on this processor.
#pragma once
#include <cstdint>
#include <cstring>

#include <ddraw.h>

// Where the vector forms are compiled in. TUBLO_SSE_SIMD: the SSE2 and SSSE3 loops, on x86
// with SSE2 (all of x86-64) and in the browser build, whose compiler carries the same
// intrinsics over to WebAssembly's 128-bit vectors (-msimd128 -mssse3, scripts/build-web.sh).
// TUBLO_X86_SIMD: x86 itself, with the AVX2 loops and the processor's feature bits.
// TUBLO_SSSE3 marks a function using SSSE3 (on x86 it is compiled for it, the processor then
// asked at run time). A build that defines TUBLO_NO_SIMD has the plain loops only.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && !defined(TUBLO_NO_SIMD)
#define TUBLO_X86_SIMD 1
#define TUBLO_SSE_SIMD 1
#define TUBLO_SSSE3 __attribute__((target("ssse3")))
#elif defined(__wasm_simd128__) && defined(__SSSE3__) && !defined(TUBLO_NO_SIMD)
#define TUBLO_SSE_SIMD 1
#define TUBLO_SSSE3
#endif

namespace tublo::ddraw {

inline bool is_display_depth(DWORD bpp) { return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

inline uint32_t rgb_to_565(uint32_t rgb) {
    return ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F);
}

// Each channel widened by repeating its top bits, so 0x1F becomes 0xFF and pure colours
// look the same at 16 bits as at 24 and 32.
inline uint32_t rgb_from_565(uint32_t p) {
    const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// A pixel value of an RGB depth (16, 24, 32) from a colour, and back.
inline uint32_t rgb_to_value(int bpp, uint32_t rgb) {
    return bpp == 16 ? rgb_to_565(rgb) : (rgb & 0x00FFFFFF);
}
inline uint32_t rgb_from_value(int bpp, uint32_t value) {
    return bpp == 16 ? rgb_from_565(value) : (value & 0x00FFFFFF);
}

// The bits of a pixel value that the colour key compares: the colour bits of the depth
// (at 32 bits the unused top byte is left out, as the format's masks leave it out).
inline uint32_t key_mask(int bpp) { return bpp >= 24 ? 0x00FFFFFFu : ((1u << bpp) - 1); }

inline uint32_t load_value(const uint8_t* p, int bytes) {
    switch (bytes) {
        case 1:
            return p[0];
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 3:
            return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

inline void store_value(uint8_t* p, int bytes, uint32_t value) {
    switch (bytes) {
        case 1:
            p[0] = static_cast<uint8_t>(value);
            break;
        case 2: {
            uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(p, &v, 2);
            break;
        }
        case 3:
            p[0] = static_cast<uint8_t>(value);
            p[1] = static_cast<uint8_t>(value >> 8);
            p[2] = static_cast<uint8_t>(value >> 16);
            break;
        default:
            std::memcpy(p, &value, 4);
            break;
    }
}

// What GetSurfaceDesc and Lock report for a depth.
DDPIXELFORMAT describe_format(int bpp);

// The vector forms of BltFast's and Flip's loops. Each gives the same pixels as the plain
// form beside it; the widest the processor runs is taken, asked once and then remembered
// (in the browser: SSSE3, which every browser running the build has).
// SSE2: copies and keyed rows, 8-, 16- and 32-bit conversion. SSSE3: 24-bit keyed rows and
// conversion. AVX2: 8-bit conversion by gathers from the palette, where they pay.
enum class Simd { Plain, Sse2, Ssse3, Avx2 };
Simd simd();
// For tests and benchmarks: hold every loop to `form`, or to the widest the processor has
// below it (Simd::Plain: the plain loops only; Simd::Ssse3: a machine without AVX2), with
// no choice left to measurement. unforce_simd() gives the processor's best again.
void force_simd(Simd form);
void unforce_simd();
bool simd_forced();

}  // namespace tublo::ddraw
