// The pixel format descriptions surfaces report: palettized at 8 bits, RGB masks otherwise;
// the processor features the pixel loops look for.
#include "pixel_format.h"

namespace tublo::ddraw {

DDPIXELFORMAT describe_format(int bpp) {
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof(DDPIXELFORMAT);
    pf.dwFlags = DDPF_RGB;
    pf.dwRGBBitCount = static_cast<DWORD>(bpp);
    if (bpp == 8) {
        pf.dwFlags |= DDPF_PALETTEINDEXED8;
    } else if (bpp == 16) {
        pf.dwRBitMask = 0xF800;
        pf.dwGBitMask = 0x07E0;
        pf.dwBBitMask = 0x001F;
    } else {
        pf.dwRBitMask = 0x00FF0000;
        pf.dwGBitMask = 0x0000FF00;
        pf.dwBBitMask = 0x000000FF;
    }
    return pf;
}

namespace {

Simd best_simd() {
#if defined(TUBLO_X86_SIMD)
    __builtin_cpu_init();  // in case the first call comes before the library's constructors ran
    if (__builtin_cpu_supports("avx2")) return Simd::Avx2;
    if (__builtin_cpu_supports("ssse3")) return Simd::Ssse3;
    return Simd::Sse2;
#elif defined(TUBLO_SSE_SIMD)
    return Simd::Ssse3;  // WebAssembly's vectors: a browser without them does not load the build
#else
    return Simd::Plain;
#endif
}

Simd g_cap = Simd::Avx2;
bool g_forced = false;

}  // namespace

Simd simd() {
    static const Simd best = best_simd();
    return best < g_cap ? best : g_cap;
}

void force_simd(Simd form) {
    g_cap = form;
    g_forced = true;
}

void unforce_simd() {
    g_cap = Simd::Avx2;
    g_forced = false;
}

bool simd_forced() { return g_forced; }

}  // namespace tublo::ddraw
