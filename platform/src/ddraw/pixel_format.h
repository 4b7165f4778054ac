// The display's pixel formats: its depths, the descriptions surfaces report, the conversions
// of pixel values (pixels/pixel_values.h, shared with GDI), and which vector instructions
// the pixel loops may use on this processor. Used by the surfaces (BltFast, Restore, Flip).
#pragma once
#include <cstdint>

#include <ddraw.h>

#include "pixels/pixel_values.h"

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

// The pixel values' conversions (pixels/pixel_values.h), which the display's code calls as
// its own.
using pixels::key_mask;
using pixels::load_value;
using pixels::rgb_from_565;
using pixels::rgb_from_value;
using pixels::rgb_to_565;
using pixels::rgb_to_value;
using pixels::store_value;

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
