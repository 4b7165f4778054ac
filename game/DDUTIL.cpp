// Bitmaps and the palette into display memory, through GDI for decoding and colour
// conversion and DirectDraw for surfaces. A bitmap is looked up among the program's
// resources first, then as a file of that name in the working directory. A palette file
// must carry the plain 40-byte info header; colours it does not supply keep the 3-3-2 cube.
#include <windows.h>
#include <ddraw.h>

#include <cstring>

#include "DDUTIL.h"

// Decodes szBitmap (resource, else file) keeping its own colour table. NULL when neither.
static HBITMAP DDDecodeBitmap(LPCSTR szBitmap, int dx, int dy) {
    HBITMAP hbm =
        (HBITMAP)LoadImageA(GetModuleHandleA(NULL), szBitmap, IMAGE_BITMAP, dx, dy, LR_CREATEDIBSECTION);
    if (hbm == NULL)
        hbm =
            (HBITMAP)LoadImageA(NULL, szBitmap, IMAGE_BITMAP, dx, dy, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    return hbm;
}

IDirectDrawSurface* DDLoadBitmap(IDirectDraw* pdd, LPCSTR szBitmap, int dx, int dy) {
    HBITMAP hbm = DDDecodeBitmap(szBitmap, dx, dy);
    if (hbm == NULL) return NULL;

    BITMAP bm;
    memset(&bm, 0, sizeof(bm));
    GetObjectA(hbm, sizeof(bm), &bm);

    // No memory-placement flag: the display object puts the surface where it likes.
    DDSURFACEDESC ddsd;
    memset(&ddsd, 0, sizeof(ddsd));
    ddsd.dwSize = sizeof(ddsd);
    ddsd.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    ddsd.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    ddsd.dwWidth = (DWORD)bm.bmWidth;
    ddsd.dwHeight = (DWORD)bm.bmHeight;

    IDirectDrawSurface* pdds = NULL;
    if (pdd->CreateSurface(&ddsd, &pdds, NULL) != DD_OK) {
        DeleteObject(hbm);
        return NULL;
    }

    DDCopyBitmap(pdds, hbm, 0, 0, 0, 0);
    DeleteObject(hbm);
    return pdds;
}

HRESULT DDReLoadBitmap(IDirectDrawSurface* pdds, LPCSTR szBitmap) {
    HBITMAP hbm = DDDecodeBitmap(szBitmap, 0, 0);
    if (hbm == NULL) {
        OutputDebugStringA("handle is null\n");
        return E_FAIL;
    }

    HRESULT hr = DDCopyBitmap(pdds, hbm, 0, 0, 0, 0);
    if (hr != DD_OK) OutputDebugStringA("ddcopybitmap failed\n");
    DeleteObject(hbm);
    return hr;
}

HRESULT DDCopyBitmap(IDirectDrawSurface* pdds, HBITMAP hbm, int x, int y, int dx, int dy) {
    if (hbm == NULL || pdds == NULL) return E_FAIL;

    // A surface that was lost must be restored before its DC can be had.
    pdds->Restore();

    HDC hdcImage = CreateCompatibleDC(NULL);
    if (hdcImage == NULL) OutputDebugStringA("createcompatible dc failed\n");
    SelectObject(hdcImage, hbm);

    BITMAP bm;
    memset(&bm, 0, sizeof(bm));
    GetObjectA(hbm, sizeof(bm), &bm);
    dx = dx == 0 ? bm.bmWidth : dx;
    dy = dy == 0 ? bm.bmHeight : dy;

    DDSURFACEDESC ddsd;
    memset(&ddsd, 0, sizeof(ddsd));
    ddsd.dwSize = sizeof(ddsd);
    ddsd.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
    pdds->GetSurfaceDesc(&ddsd);

    // The copy converts through the bitmap's own colour table into the surface's format
    // (at 8 bits to the nearest entry of the palette in force), stretched to the whole surface.
    HDC hdc;
    HRESULT hr = pdds->GetDC(&hdc);
    if (hr == DD_OK) {
        StretchBlt(hdc, 0, 0, (int)ddsd.dwWidth, (int)ddsd.dwHeight, hdcImage, x, y, dx, dy, SRCCOPY);
        pdds->ReleaseDC(hdc);
    }

    DeleteDC(hdcImage);
    return hr;
}

// Colours a bitmap's colour table holds (its header's size checked by the caller): none
// above 8 bits per pixel, else biClrUsed (1 << biBitCount when 0), at most 256.
static int DDPaletteColours(const BITMAPINFOHEADER* lpbi) {
    if (lpbi->biBitCount > 8) return 0;
    if (lpbi->biClrUsed == 0) return 1 << lpbi->biBitCount;
    return lpbi->biClrUsed > 256 ? 256 : (int)lpbi->biClrUsed;
}

IDirectDrawPalette* DDLoadPalette(IDirectDraw* pdd, LPCSTR szBitmap) {
    PALETTEENTRY ape[256];

    // The 3-3-2 colour cube stands wherever no colour table supplies an entry.
    for (int i = 0; i < 256; i++) {
        ape[i].peRed = (BYTE)(((i >> 5) & 7) * 255 / 7);
        ape[i].peGreen = (BYTE)(((i >> 2) & 7) * 255 / 7);
        ape[i].peBlue = (BYTE)((i & 3) * 255 / 3);
        ape[i].peFlags = 0;
    }

    HMODULE hModule = GetModuleHandleA(NULL);
    HRSRC hRes;
    HFILE fh;
    // Resource type 2 is RT_BITMAP, spelt narrow: the neutral macro widens with UNICODE.
    if (szBitmap != NULL && (hRes = FindResourceA(hModule, szBitmap, MAKEINTRESOURCEA(2))) != NULL) {
        // A resource may carry a longer info header: its table starts biSize bytes in.
        const BYTE* lpData = (const BYTE*)LockResource(LoadResource(hModule, hRes));
        DWORD size = SizeofResource(hModule, hRes);
        if (lpData == NULL) {
            OutputDebugStringA("lock resource failed\n");
        } else if (size >= sizeof(BITMAPINFOHEADER)) {
            BITMAPINFOHEADER bi;
            memcpy(&bi, lpData, sizeof(bi));
            int n = bi.biSize < sizeof(BITMAPINFOHEADER) ? 0 : DDPaletteColours(&bi);
            // Never past the resource's end, whatever its header claims.
            if (bi.biSize > size)
                n = 0;
            else if ((DWORD)n > (size - bi.biSize) / sizeof(RGBQUAD))
                n = (int)((size - bi.biSize) / sizeof(RGBQUAD));
            const BYTE* prgb = lpData + bi.biSize;
            for (int i = 0; i < n; i++) {
                RGBQUAD q;
                memcpy(&q, prgb + i * sizeof(RGBQUAD), sizeof(q));
                ape[i].peRed = q.rgbRed;
                ape[i].peGreen = q.rgbGreen;
                ape[i].peBlue = q.rgbBlue;
                ape[i].peFlags = 0;
            }
        }
    } else if (szBitmap != NULL && (fh = _lopen(szBitmap, OF_READ)) != HFILE_ERROR) {
        // A palette file must hold exactly the 40-byte header; the table follows it. Only the
        // entries the table holds (and the file supplied) replace the cube's colours.
        BITMAPFILEHEADER bf;
        BITMAPINFOHEADER bi;
        BYTE table[256 * sizeof(RGBQUAD)];
        int n = 0;
        if (_lread(fh, &bf, sizeof(bf)) == sizeof(bf) && _lread(fh, &bi, sizeof(bi)) == sizeof(bi)) {
            UINT got = _lread(fh, table, sizeof(table));
            if (got > sizeof(table)) got = 0;
            n = bi.biSize != sizeof(BITMAPINFOHEADER) ? 0 : DDPaletteColours(&bi);
            if ((UINT)n > got / sizeof(RGBQUAD)) n = (int)(got / sizeof(RGBQUAD));
        }
        _lclose(fh);
        // Entry bytes come as blue, green, red, reserved; the reserved byte becomes the flags.
        for (int i = 0; i < n; i++) {
            ape[i].peRed = table[i * 4 + 2];
            ape[i].peGreen = table[i * 4 + 1];
            ape[i].peBlue = table[i * 4 + 0];
            ape[i].peFlags = table[i * 4 + 3];
        }
    }

    IDirectDrawPalette* ddpal = NULL;
    if (pdd->CreatePalette(DDPCAPS_8BIT, ape, &ddpal, NULL) != DD_OK) return NULL;
    return ddpal;
}

DWORD DDColorMatch(IDirectDrawSurface* pdds, COLORREF rgb) {
    COLORREF rgbT = 0;
    HDC hdc;
    DWORD dw = CLR_INVALID;

    // Let GDI convert the colour by painting it into pixel (0, 0), then read the raw value.
    if (rgb != CLR_INVALID && pdds->GetDC(&hdc) == DD_OK) {
        rgbT = GetPixel(hdc, 0, 0);
        SetPixel(hdc, 0, 0, rgb);
        pdds->ReleaseDC(hdc);
    }

    DDSURFACEDESC ddsd;
    memset(&ddsd, 0, sizeof(ddsd));
    ddsd.dwSize = sizeof(ddsd);
    HRESULT hres;
    while ((hres = pdds->Lock(NULL, &ddsd, 0, NULL)) == DDERR_WASSTILLDRAWING)
        ;
    if (hres == DD_OK) {
        memcpy(&dw, ddsd.lpSurface, sizeof(dw));
        if (ddsd.ddpfPixelFormat.dwRGBBitCount < 32) dw &= (1u << ddsd.ddpfPixelFormat.dwRGBBitCount) - 1;
        pdds->Unlock(NULL);
    }

    if (rgb != CLR_INVALID && pdds->GetDC(&hdc) == DD_OK) {
        SetPixel(hdc, 0, 0, rgbT);
        pdds->ReleaseDC(hdc);
    }
    return dw;
}

HRESULT DDSetColorKey(IDirectDrawSurface* pdds, COLORREF rgb) {
    DDCOLORKEY ddck;
    ddck.dwColorSpaceLowValue = DDColorMatch(pdds, rgb);
    ddck.dwColorSpaceHighValue = ddck.dwColorSpaceLowValue;
    return pdds->SetColorKey(DDCKEY_SRCBLT, &ddck);
}
