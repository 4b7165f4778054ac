// The DirectDraw subset Tublo uses: one display object, a flipping primary surface with a
// back buffer, off-screen surfaces, an 8-bit palette, colour keys, BltFast and Flip.
// Modes are 640x480 at 8, 16 (RGB 565), 24 and 32 bits; BltFast never clips.
#pragma once
#include <windows.h>

// These forward declarations let each interface name the others in its signatures, whatever order
// the definitions come in.
struct IDirectDraw;
struct IDirectDrawSurface;
struct IDirectDrawPalette;
struct IDirectDrawClipper;
typedef IDirectDraw* LPDIRECTDRAW;
typedef IDirectDrawSurface* LPDIRECTDRAWSURFACE;
typedef IDirectDrawPalette* LPDIRECTDRAWPALETTE;
typedef IDirectDrawClipper* LPDIRECTDRAWCLIPPER;

// The two values bound an inclusive range of raw pixel values in the surface's own format, not
// COLORREFs. A key of one colour has the same value in both fields.
typedef struct _DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
} DDCOLORKEY, *LPDDCOLORKEY;

typedef struct _DDSCAPS {
    DWORD dwCaps;
} DDSCAPS, *LPDDSCAPS;

// dwFlags tells which member of each union applies. For RGB the masks mark each channel's bits:
// 565 has 5 red bits at the top (0xF800), 6 green (0x07E0) and 5 blue (0x001F).
typedef struct _DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    union {
        DWORD dwRGBBitCount;
        DWORD dwYUVBitCount;
        DWORD dwZBufferBitDepth;
        DWORD dwAlphaBitDepth;
    };
    union {
        DWORD dwRBitMask;
        DWORD dwYBitMask;
    };
    union {
        DWORD dwGBitMask;
        DWORD dwUBitMask;
    };
    union {
        DWORD dwBBitMask;
        DWORD dwVBitMask;
    };
    union {
        DWORD dwRGBAlphaBitMask;
        DWORD dwYUVAlphaBitMask;
    };
} DDPIXELFORMAT, *LPDDPIXELFORMAT;

// dwFlags holds the DDSD_ bits that name the valid fields. Set dwSize with sizeof, not a constant:
// the lpSurface pointer makes the record 108 bytes on a 32-bit target but 120 on a 64-bit one,
// padding included.
typedef struct _DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    union {
        // Bytes from one row to the next, which may be more than the visible pixels take. Row y
        // starts at lpSurface + y * lPitch; a 640-pixel row at 16 bits needs at least 1280 bytes.
        LONG lPitch;
        DWORD dwLinearSize;
    };
    DWORD dwBackBufferCount;
    union {
        DWORD dwMipMapCount;
        DWORD dwZBufferBitDepth;
        DWORD dwRefreshRate;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    LPVOID lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
} DDSURFACEDESC, *LPDDSURFACEDESC;

// Surface description fields in use
#define DDSD_CAPS 0x00000001l
#define DDSD_HEIGHT 0x00000002l
#define DDSD_WIDTH 0x00000004l
#define DDSD_PITCH 0x00000008l
// Goes with DDSD_CAPS when a flipping primary is created: 0x01 | 0x20 = 0x21 makes both ddsCaps
// and dwBackBufferCount count.
#define DDSD_BACKBUFFERCOUNT 0x00000020l
#define DDSD_LPSURFACE 0x00000800l
#define DDSD_PIXELFORMAT 0x00001000l
#define DDSD_CKSRCBLT 0x00010000l

// Surface capabilities
#define DDSCAPS_BACKBUFFER 0x00000004l
// A flipping primary combines this with DDSCAPS_FLIP and DDSCAPS_PRIMARYSURFACE: 0x008 | 0x010 |
// 0x200 = 0x218.
#define DDSCAPS_COMPLEX 0x00000008l
#define DDSCAPS_FLIP 0x00000010l
#define DDSCAPS_FRONTBUFFER 0x00000020l
#define DDSCAPS_OFFSCREENPLAIN 0x00000040l
#define DDSCAPS_PALETTE 0x00000100l
#define DDSCAPS_PRIMARYSURFACE 0x00000200l
#define DDSCAPS_SYSTEMMEMORY 0x00000800l
#define DDSCAPS_VIDEOMEMORY 0x00004000l
#define DDSCAPS_LOCALVIDMEM 0x10000000l

// Pixel format flags
#define DDPF_ALPHAPIXELS 0x00000001l
// An 8-bit surface carries this together with DDPF_RGB (0x20 | 0x40 = 0x60), so test for this bit
// before reading the channel masks.
#define DDPF_PALETTEINDEXED8 0x00000020l
#define DDPF_RGB 0x00000040l

// Cooperative levels
#define DDSCL_FULLSCREEN 0x00000001l
#define DDSCL_ALLOWREBOOT 0x00000002l
#define DDSCL_NOWINDOWCHANGES 0x00000004l
#define DDSCL_NORMAL 0x00000008l
// Exclusive mode is asked for together with DDSCL_FULLSCREEN, giving 0x01 | 0x10 = 0x11.
#define DDSCL_EXCLUSIVE 0x00000010l

// Colour keys
#define DDCKEY_COLORSPACE 0x00000001l
#define DDCKEY_DESTBLT 0x00000002l
#define DDCKEY_DESTOVERLAY 0x00000004l
// Selects which key SetColorKey stores. It is a different number from DDBLTFAST_SRCCOLORKEY (8
// against 1), which asks a blit to apply that key, so the two families can't be swapped.
#define DDCKEY_SRCBLT 0x00000008l
#define DDCKEY_SRCOVERLAY 0x00000010l

// BltFast, Flip and Lock flags
#define DDBLTFAST_NOCOLORKEY 0x00000000
#define DDBLTFAST_SRCCOLORKEY 0x00000001
#define DDBLTFAST_DESTCOLORKEY 0x00000002
// Without this flag a busy blitter shows up as DDERR_WASSTILLDRAWING, and the caller has to try
// again itself.
#define DDBLTFAST_WAIT 0x00000010
#define DDFLIP_WAIT 0x00000001l
// Zero, so it can't be tested with &; it merely spells out the default.
#define DDLOCK_SURFACEMEMORYPTR 0x00000000L
#define DDLOCK_WAIT 0x00000001L
#define DDLOCK_READONLY 0x00000010L
#define DDLOCK_WRITEONLY 0x00000020L

// Palette capabilities
#define DDPCAPS_4BIT 0x00000001l
#define DDPCAPS_8BITENTRIES 0x00000002l
#define DDPCAPS_8BIT 0x00000004l
#define DDPCAPS_INITIALIZE 0x00000008l
#define DDPCAPS_PRIMARYSURFACE 0x00000010l
#define DDPCAPS_ALLOW256 0x00000040l

// Result codes
#define _FACDD 0x876
// Sets the failure bit, then the facility, then the code. DDERR_SURFACELOST is 450 = 0x1C2, giving
// 0x80000000 | 0x08760000 | 0x1C2 = 0x887601C2, which is negative as an HRESULT and so FAILED.
#define MAKE_DDHRESULT(code) MAKE_HRESULT(1, _FACDD, code)
#define DD_OK S_OK
// This and the next three are plain COM codes without the DirectDraw facility, so they equal their
// DirectSound counterparts and don't show which library failed.
#define DDERR_GENERIC E_FAIL
#define DDERR_UNSUPPORTED E_NOTIMPL
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_ALREADYINITIALIZED MAKE_DDHRESULT(5)
#define DDERR_CANNOTATTACHSURFACE MAKE_DDHRESULT(10)
#define DDERR_CURRENTLYNOTAVAIL MAKE_DDHRESULT(40)
#define DDERR_INVALIDCAPS MAKE_DDHRESULT(100)
#define DDERR_INVALIDMODE MAKE_DDHRESULT(120)
#define DDERR_INVALIDOBJECT MAKE_DDHRESULT(130)
#define DDERR_INVALIDPIXELFORMAT MAKE_DDHRESULT(145)
#define DDERR_INVALIDRECT MAKE_DDHRESULT(150)
#define DDERR_NOCOLORKEY MAKE_DDHRESULT(215)
#define DDERR_NOEXCLUSIVEMODE MAKE_DDHRESULT(225)
#define DDERR_NOFLIPHW MAKE_DDHRESULT(230)
#define DDERR_NOTFOUND MAKE_DDHRESULT(255)
#define DDERR_SURFACEBUSY MAKE_DDHRESULT(430)
#define DDERR_SURFACELOST MAKE_DDHRESULT(450)
// FAILED is true for this code although the condition passes by itself; a retry loop has to tell
// it apart from real errors.
#define DDERR_WASSTILLDRAWING MAKE_DDHRESULT(540)
#define DDERR_PRIMARYSURFACEALREADYEXISTS MAKE_DDHRESULT(564)
#define DDERR_CANTCREATEDC MAKE_DDHRESULT(570)
#define DDERR_NOPALETTEATTACHED MAKE_DDHRESULT(572)
#define DDERR_NOTFLIPPABLE MAKE_DDHRESULT(582)
#define DDERR_NOTLOCKED MAKE_DDHRESULT(584)
#define DDERR_WRONGMODE MAKE_DDHRESULT(587)
#define DDERR_NODC MAKE_DDHRESULT(589)
#define DDERR_IMPLICITLYCREATED MAKE_DDHRESULT(590)
#define DDERR_NOTPALETTIZED MAKE_DDHRESULT(627)

// ---- Interfaces ---------------------------------------------------------------------------
struct IDirectDrawPalette : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetEntries(DWORD dwFlags, DWORD dwBase, DWORD dwNumEntries,
                                                 LPPALETTEENTRY lpEntries) = 0;
    // The first entry plus the count must stay within the palette's 256 entries: 16 entries from
    // 240 end exactly at 255.
    virtual HRESULT STDMETHODCALLTYPE SetEntries(DWORD dwFlags, DWORD dwStartingEntry, DWORD dwCount,
                                                 LPPALETTEENTRY lpEntries) = 0;

protected:
    // Protected and not virtual, so deleting through the interface pointer does not compile;
    // Release is how a holder lets go.
    ~IDirectDrawPalette() = default;
};

struct IDirectDrawSurface : IUnknown {
    // The source rectangle sets the size of the copy. dwX and dwY are unsigned, so a negative
    // position wraps (-8 becomes 4294967288); since nothing is clipped, the caller must trim the
    // rectangle and position first.
    virtual HRESULT STDMETHODCALLTYPE BltFast(DWORD dwX, DWORD dwY, LPDIRECTDRAWSURFACE lpDDSrcSurface,
                                              LPRECT lpSrcRect, DWORD dwTrans) = 0;
    // The surface pointers keep their roles while the memory behind them changes places. After a
    // flip the back buffer holds an earlier frame, so code that redraws just parts of the screen
    // must allow for that.
    virtual HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE lpDDSurfaceTargetOverride, DWORD dwFlags) = 0;
    // Passing DDSCAPS_BACKBUFFER to the primary gets the back buffer, which is created with it and
    // not by a separate CreateSurface.
    virtual HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS lpDDSCaps,
                                                         LPDIRECTDRAWSURFACE* lplpDDAttachedSurface) = 0;
    // Pair with ReleaseDC on the same surface before blitting or flipping: the surface counts as
    // locked while the device context is out.
    virtual HRESULT STDMETHODCALLTYPE GetDC(HDC* lphDC) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReleaseDC(HDC hDC) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC lpDDSurfaceDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE* lplpDDPalette) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE lpDDPalette) = 0;
    // Fills in lpSurface and lPitch of the description; a null rectangle means the whole surface.
    // The pointer is valid until Unlock, so fetch it afresh with each Lock.
    virtual HRESULT STDMETHODCALLTYPE Lock(LPRECT lpDestRect, LPDDSURFACEDESC lpDDSurfaceDesc, DWORD dwFlags,
                                           HANDLE hEvent) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unlock(LPVOID lpSurfaceData) = 0;
    // Returns an HRESULT, not a BOOL: DD_OK (0) means the surface is still there, and
    // DDERR_SURFACELOST means it needs Restore.
    virtual HRESULT STDMETHODCALLTYPE IsLost() = 0;
    // Gives the surface its memory back but not its pixels, so the caller has to load or draw the
    // picture again.
    virtual HRESULT STDMETHODCALLTYPE Restore() = 0;

protected:
    ~IDirectDrawSurface() = default;
};

struct IDirectDraw : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreatePalette(DWORD dwFlags, LPPALETTEENTRY lpColorTable,
                                                    LPDIRECTDRAWPALETTE* lplpDDPalette,
                                                    IUnknown* pUnkOuter) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC lpDDSurfaceDesc,
                                                    LPDIRECTDRAWSURFACE* lplpDDSurface,
                                                    IUnknown* pUnkOuter) = 0;
    // Comes before SetDisplayMode and before a flipping primary is created, as both depend on the
    // exclusive level.
    virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hWnd, DWORD dwFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD dwWidth, DWORD dwHeight, DWORD dwBpp) = 0;
    virtual HRESULT STDMETHODCALLTYPE RestoreDisplayMode() = 0;

protected:
    ~IDirectDraw() = default;
};

// A null GUID picks the active display driver. The object comes back through lplpDD; the return
// value tells success alone.
HRESULT WINAPI DirectDrawCreate(GUID* lpGUID, LPDIRECTDRAW* lplpDD, IUnknown* pUnkOuter);
