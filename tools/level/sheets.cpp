// Decoding the sheets through the layer's GDI (see sheets.h), and copying their cells.
#include "sheets.h"

#include <windows.h>

namespace level_tool {

// Turns a bitmap resource into plain pixels, and copies cells between such pictures. A sheet that
// fails to load has no size, so draw_cell finds every source pixel outside it and draws nothing.
Picture load_sheet(Sheet sheet) {
    // The game's own names for them (DO_Init in game/tublo.cpp).
    static const char* const kNames[] = {"IDB_BackGround_Tiles", "IDB_Player_Sprites", "IDB_Monster_Sprites",
                                         "IDB_Pickup_Sprites"};
    Picture picture;
    // The enum's value is the index, so kNames must keep the order of Sheet.
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(
        GetModuleHandleA(nullptr), kNames[static_cast<int>(sheet)], IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap) return picture;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    picture.width = info.bmWidth;
    picture.height = info.bmHeight;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const COLORREF c = GetPixel(dc, x, y);  // 0x00BBGGRR
            // COLORREF has red in its low byte, so red and blue change places: 0x000000FF becomes
            // 0x00FF0000.
            picture.pixels[static_cast<size_t>(y) * picture.width + x] =
                GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
        }
    // The bitmap must leave the DC first, since GDI does not delete one that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return picture;
}

void draw_cell(const Picture& from, int sx, int sy, int w, int h, Picture* to, int dx, int dy, bool keyed) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int fx = sx + x, fy = sy + y, tx = dx + x, ty = dy + y;
            // Cells past the sheet's edge are skipped, which keeps the index below in range.
            if (fx < 0 || fy < 0 || fx >= from.width || fy >= from.height) continue;
            if (tx < 0 || ty < 0 || tx >= to->width || ty >= to->height) continue;
            const uint32_t pixel = from.pixels[static_cast<size_t>(fy) * from.width + fx];
            // Only exact black is left out; 0x00010101 is drawn.
            if (keyed && pixel == 0) continue;
            to->pixels[static_cast<size_t>(ty) * to->width + tx] = pixel;
        }
}

}  // namespace level_tool
