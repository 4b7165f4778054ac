// Bringing the game's pictures into display memory: decoding a bitmap (resource, or else a
// file of that name) into a surface, reloading it after display memory was lost, the 256-
// colour palette from a bitmap's colour table, and black as a surface's colour key.
// Called only at start-up and after a loss, never per frame; no state is kept between calls.
#pragma once
#include <windows.h>
#include <ddraw.h>

// New off-screen surface holding bitmap szBitmap (dx, dy: decode size, 0 = its own).
// Called by DO_Init for the six sheets. NULL when the bitmap or the surface cannot be had.
IDirectDrawSurface* DDLoadBitmap(IDirectDraw* pdd, LPCSTR szBitmap, int dx, int dy);
// Copies bitmap szBitmap again into pdds. Called by DD_RestoreAll after a successful Restore.
HRESULT DDReLoadBitmap(IDirectDrawSurface* pdds, LPCSTR szBitmap);
// Stretches the rectangle (x, y, dx, dy) of hbm (0 = full width/height) over all of pdds.
// Used by the two loaders above.
HRESULT DDCopyBitmap(IDirectDrawSurface* pdds, HBITMAP hbm, int x, int y, int dx, int dy);
// 256-entry palette from szBitmap's colour table over a 3-3-2 default (NULL name: the
// default alone). Called by DO_Init with the tiles bitmap before any sheet is loaded.
IDirectDrawPalette* DDLoadPalette(IDirectDraw* pdd, LPCSTR szBitmap);
// The pixel value pdds uses for colour rgb, found by writing and reading back pixel (0, 0).
DWORD DDColorMatch(IDirectDrawSurface* pdds, COLORREF rgb);
// Makes rgb's pixel value the source-blit colour key of pdds. Called by DO_Init with black.
HRESULT DDSetColorKey(IDirectDrawSurface* pdds, COLORREF rgb);
