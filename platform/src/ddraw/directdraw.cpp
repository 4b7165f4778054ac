// IDirectDraw and DirectDrawCreate: the cooperative level, the 640x480 modes at 8, 16, 24
// and 32 bits, surface and palette creation. One display: every display object shares the
// mode, and surfaces take the mode in force when they are created.
#include <ddraw.h>

#include "display.h"
#include "notice.h"
#include "palette.h"
#include "pixel_format.h"
#include "surface.h"
#include "trace.h"

namespace tublo::ddraw {
namespace {

// Turns DirectDraw calls into changes of the display-wide state and into new surface and palette
// objects. DirectDrawCreate hands out an object holding one reference; the program sets its level
// and mode through it, and each surface it creates takes the depth in force at that moment. The
// creating calls null the output pointer before their other checks, so a refused call leaves null
// there. A flipping primary is refused until the exclusive level is set. The last Release puts the
// desktop depth back.
constexpr int kMaxSurfaceSide = 16384;

class DirectDraw final : public IDirectDraw {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, LPVOID* ppvObj) override {
        if (!ppvObj) return E_POINTER;
        *ppvObj = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        // The depth is restored first, which marks live surfaces lost if it really changes. The
        // exclusive flag is dropped only by an object whose own last accepted level was exclusive,
        // so releasing one at the normal level leaves another's exclusive mode standing.
        if (left == 0) {
            RestoreDisplayMode();
            if (owns_exclusive_) set_exclusive_mode(false);
            delete this;
        }
        return left;
    }

    // Of the three flags read, two combinations pass: DDSCL_NORMAL alone, or DDSCL_EXCLUSIVE with
    // DDSCL_FULLSCREEN. Naming none of them fails, other bits are ignored, and a refused call
    // leaves the earlier level in place.
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hWnd, DWORD dwFlags) override {
        if (injected_failure(tublo::Fault::SetCooperativeLevel)) return DDERR_NOEXCLUSIVEMODE;
        const bool exclusive = (dwFlags & DDSCL_EXCLUSIVE) != 0;
        const bool full_screen = (dwFlags & DDSCL_FULLSCREEN) != 0;
        const bool normal = (dwFlags & DDSCL_NORMAL) != 0;
        // Exclusive and full screen go together, and exclude the normal level.
        if (exclusive != full_screen || (normal && exclusive) || (!normal && !exclusive))
            return DDERR_INVALIDPARAMS;
        // Only the exclusive level needs a window; the normal level accepts null.
        if (exclusive && !hWnd) return DDERR_INVALIDPARAMS;
        owns_exclusive_ = exclusive;
        set_exclusive_mode(exclusive);
        return DD_OK;
    }

    HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD dwWidth, DWORD dwHeight, DWORD dwBpp) override {
        HRESULT hr = DD_OK;
        if (injected_failure(tublo::Fault::SetDisplayMode)) {
            hr = DDERR_INVALIDMODE;
        } else if (dwWidth != kScreenWidth || dwHeight != kScreenHeight || !is_display_depth(dwBpp)) {
            hr = DDERR_INVALIDMODE;
        } else {
            change_depth(static_cast<int>(dwBpp));
        }
        // Refused modes are traced too: 800x600 at 16 bits logs DDERR_INVALIDMODE and leaves the
        // depth alone.
        tracef("displaymode %u %u %u 0x%08X", unsigned(dwWidth), unsigned(dwHeight), unsigned(dwBpp),
               unsigned(hr));
        return hr;
    }

    HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override {
        change_depth(kDesktopDepth);
        return DD_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* out,
                                            IUnknown* outer) override;
    HRESULT STDMETHODCALLTYPE CreatePalette(DWORD dwFlags, LPPALETTEENTRY lpColorTable,
                                            LPDIRECTDRAWPALETTE* out, IUnknown* outer) override;

private:
    ~DirectDraw() = default;

    // Changing the depth takes display memory away from every surface, as on Windows.
    static void change_depth(int bpp) {
        // Setting the depth already in force must cost nothing: going from 32 to 8 loses every
        // live surface, but a second request for 8 returns here and loses none.
        if (bpp == display_depth()) return;
        set_display_depth(bpp);
        for (Surface* s : live_surfaces()) s->mark_lost();
    }

    ULONG refs_ = 1;
    bool owns_exclusive_ = false;
};

HRESULT DirectDraw::CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* out, IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (injected_failure(tublo::Fault::CreateSurface)) return DDERR_OUTOFMEMORY;
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC) || outer) return DDERR_INVALIDPARAMS;

    // Without DDSD_CAPS the caps field is not read, and the request counts as a plain off-screen
    // surface, which must then give both width and height.
    const DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : DWORD(DDSCAPS_OFFSCREENPLAIN);
    const bool system_memory = (caps & DDSCAPS_SYSTEMMEMORY) != 0;
    if (system_memory && (caps & DDSCAPS_VIDEOMEMORY)) return DDERR_INVALIDCAPS;
    const int bpp = display_depth();
    // A pixel format is accepted only as a restatement of the display's depth. Just the bit count
    // is compared; the masks are not looked at.
    if ((desc->dwFlags & DDSD_PIXELFORMAT) && desc->ddpfPixelFormat.dwRGBBitCount != DWORD(bpp)) {
        say_unsupported("CreateSurface: a pixel format other than the display's");
        return DDERR_INVALIDPIXELFORMAT;
    }

    Surface* surface = nullptr;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        // The primary is the screen: its size is the mode's, never the caller's.
        if (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        // One primary at a time: the next can be made only after the present one has unregistered,
        // or after reset_display.
        if (primary_surface()) return DDERR_PRIMARYSURFACEALREADYEXISTS;
        const bool flipping = (caps & DDSCAPS_FLIP) != 0;
        if (flipping) {
            // A flipping primary must be complex and state its back buffer count. A missing or
            // zero count is a caps error, one goes on, and two or more is reported as unsupported.
            if (!(caps & DDSCAPS_COMPLEX) || !(desc->dwFlags & DDSD_BACKBUFFERCOUNT) ||
                desc->dwBackBufferCount == 0)
                return DDERR_INVALIDCAPS;
            if (!exclusive_mode()) return DDERR_NOEXCLUSIVEMODE;
            if (desc->dwBackBufferCount != 1) {
                say_unsupported("CreateSurface: more than one back buffer");
                return DDERR_UNSUPPORTED;
            }
        }
        surface = Surface::create(Surface::Role::Primary, kScreenWidth, kScreenHeight, bpp, system_memory,
                                  flipping);
        // Recorded only once creation succeeded, so a failure leaves no primary and the program
        // can try again.
        if (surface) set_primary_surface(surface);
    } else {
        if (caps & (DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_BACKBUFFER | DDSCAPS_FRONTBUFFER)) {
            say_unsupported("CreateSurface: flipping chains other than the primary's");
            return DDERR_INVALIDCAPS;
        }
        if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        // The sides are unsigned, so a negative size passed by the caller arrives as a huge value
        // and fails the upper bound. At the limit, 16384 x 16384 pixels of 4 bytes come to 2^30
        // bytes, which still fits a signed 32-bit int.
        if (desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwWidth > kMaxSurfaceSide ||
            desc->dwHeight > kMaxSurfaceSide)
            return DDERR_INVALIDPARAMS;
        surface = Surface::create(Surface::Role::OffScreen, int(desc->dwWidth), int(desc->dwHeight), bpp,
                                  system_memory, false);
    }
    if (!surface) return DDERR_OUTOFMEMORY;
    *out = surface;
    return DD_OK;
}

HRESULT DirectDraw::CreatePalette(DWORD dwFlags, LPPALETTEENTRY lpColorTable, LPDIRECTDRAWPALETTE* out,
                                  IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (injected_failure(tublo::Fault::CreatePalette)) return DDERR_OUTOFMEMORY;
    if (!lpColorTable || outer) return DDERR_INVALIDPARAMS;
    // DDPCAPS_8BIT is required and DDPCAPS_4BIT refused even beside it; other flags are ignored.
    if (!(dwFlags & DDPCAPS_8BIT) || (dwFlags & DDPCAPS_4BIT)) {
        say_unsupported("CreatePalette: palettes other than 256 entries (DDPCAPS_8BIT)");
        return DDERR_INVALIDPARAMS;
    }
    // The constructor reads 256 entries, so the caller's table must be that long. The nothrow form
    // turns a failed allocation into a result code instead of an exception crossing the COM
    // interface.
    Palette* palette = new (std::nothrow) Palette(lpColorTable);
    if (!palette) return DDERR_OUTOFMEMORY;
    *out = palette;
    return DD_OK;
}

}  // namespace
}  // namespace tublo::ddraw

HRESULT WINAPI DirectDrawCreate(GUID*, LPDIRECTDRAW* lplpDD, IUnknown* pUnkOuter) {
    if (!lplpDD) return DDERR_INVALIDPARAMS;
    *lplpDD = nullptr;
    if (tublo::injected_failure(tublo::Fault::DirectDrawCreate)) return DDERR_GENERIC;
    if (pUnkOuter) return DDERR_INVALIDPARAMS;
    // The new object starts with a count of one, which belongs to the caller.
    LPDIRECTDRAW dd = new (std::nothrow) tublo::ddraw::DirectDraw();
    if (!dd) return DDERR_OUTOFMEMORY;
    *lplpDD = dd;
    return DD_OK;
}
