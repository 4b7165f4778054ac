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

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
bool cpu_has_ssse3() {
    static const bool yes = [] {
        __builtin_cpu_init();  // in case the first call comes before the library's constructors ran
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return yes;
}
#else
bool cpu_has_ssse3() { return false; }
#endif

}  // namespace tublo::ddraw
