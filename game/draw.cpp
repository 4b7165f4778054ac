// Putting the picture on screen: the one retry rule for copies and the flip, the flip itself,
// the scene (background, player, monsters, bullets, pickups, status bar) and bitmap-font
// text. BltFast never clips, so every routine cuts its rectangles by hand; nothing allocates.
#include <cstdio>
#include <cstring>
#include <type_traits>

#include <windows.h>
#include <ddraw.h>

#include "tublo.h"

// The one rule for every copy into the back buffer and for the flip: a busy blitter is
// asked again; a lost surface restores everything and this operation is dropped, not
// reissued; any other failure just leaves the element out of this frame. True: ask again.
static bool RetryAfter(HRESULT ddrval) {
    if (ddrval == DDERR_SURFACELOST) DD_RestoreAll();
    return ddrval == DDERR_WASSTILLDRAWING;
}

// Copies rcRect of source to (x, y) in the back buffer under the retry rule.
static HRESULT BlitWithRetry(LPDIRECTDRAWSURFACE source, int x, int y, RECT* rcRect, DWORD flags) {
    HRESULT ddrval;

    if (lpDDSPrimary == NULL || lpDDSBack == NULL) return DDERR_INVALIDOBJECT;  // display gone
    if (source == NULL) return DDERR_INVALIDPARAMS;                             // sheet not loaded
    do {
        ddrval = lpDDSBack->BltFast((DWORD)x, (DWORD)y, source, rcRect, flags);
    } while (RetryAfter(ddrval));
    return ddrval;
}

// Shows the back buffer under the retry rule; a lost flip is not flipped again.
static HRESULT FlipWithRetry() {
    HRESULT ddrval;

    if (lpDDSPrimary == NULL || lpDDSBack == NULL) return DDERR_INVALIDOBJECT;  // display gone
    do {
        ddrval = lpDDSPrimary->Flip(NULL, 0);
    } while (RetryAfter(ddrval));
    return ddrval;
}

// The 32x32 cell at column col, row row of a sprite sheet (for walkers: facing, frame).
static void SpriteCell(RECT* rcRect, int col, int row) {
    rcRect->left = 32 * col;
    rcRect->top = 32 * row;
    rcRect->right = 32 * col + 32;
    rcRect->bottom = 32 * row + 32;
}

// One 32x32 cell of a sprite sheet at world x (cut at the screen's sides) and screen y.
static void DrawSpriteCut(LPDIRECTDRAWSURFACE sheet, RECT* rcRect, int worldx, int y) {
    int sx = worldx - xoff - 32 * tilex;

    if (sx > 608)
        rcRect->right -= sx - 608;
    else if (sx < 0 && sx > -32) {
        rcRect->left += -sx;
        sx = 0;
    }
    // At sx <= -32 or sx >= 640 the copy is refused and nothing shows.
    BlitWithRetry(sheet, sx, y, rcRect, DDBLTFAST_SRCCOLORKEY);
}

void FlipScreen() { FlipWithRetry(); }

void DrawTiles(int posx, int posy, int x1, int y1, int x2, int y2) {
    RECT rcRect;

    // A cell starting right of 608 or below 448 ends exactly at the screen's edge; callers
    // never pass negative positions.
    if (posx > 608) x2 -= posx - 608;
    if (posy > 448) y2 -= posy - 448;

    rcRect.left = x1;
    rcRect.top = y1;
    rcRect.right = x2;
    rcRect.bottom = y2;
    BlitWithRetry(lpDDSTiles, posx, posy, &rcRect, DDBLTFAST_NOCOLORKEY);
}

void DrawBackGround() {
    int i, j, t;

    // The first column and row lose their hidden xoff/yoff pixels on the left and top; the
    // 21st column is cut at the right edge (to nothing when xoff is 0).
    t = CellCode(tiley, tilex);
    DrawTiles(0, 0, 32 * t + xoff, yoff, 32 * t + 32, 32);

    for (j = 1; j < 15; j++) {
        t = CellCode(tiley + j, tilex);
        DrawTiles(0, 32 * j - yoff, 32 * t + xoff, 0, 32 * t + 32, 32);
    }

    for (i = 1; i < 21; i++) {
        t = CellCode(tiley, tilex + i);
        DrawTiles(32 * i - xoff, 0, 32 * t, yoff, 32 * t + 32, 32);
    }

    for (i = 1; i < 21; i++) {
        for (j = 1; j < 15; j++) {
            t = CellCode(tiley + j, tilex + i);
            DrawTiles(32 * i - xoff, 32 * j - yoff, 32 * t, 0, 32 * t + 32, 32);
        }
    }
}

void DrawPlayer() {
    RECT rcRect;

    // The only bound on the player's position; within a frame's ticks it may stray past it.
    if (player.x < 0) player.x = 0;
    if (player.x > 608) player.x = 608;
    if (player.y < 0) player.y = 0;
    if (player.y > 448) player.y = 448;

    SpriteCell(&rcRect, player.direction, player.animnum);
    BlitWithRetry(lpDDSPlayer, player.x, player.y, &rcRect, DDBLTFAST_SRCCOLORKEY);
}

void DrawMonsters() {
    RECT rcRect;
    int i;

    for (i = 0; i < MAX_MONSTERS; i++) {
        if (!monsters[i].active) continue;
        SpriteCell(&rcRect, monsters[i].direction, monsters[i].animnum);
        // No vertical cut: a monster that has fallen below 448 is no longer drawn.
        DrawSpriteCut(lpDDSMonster, &rcRect, monsters[i].x, monsters[i].y);
    }
}

void DrawBullets() {
    RECT rcRect;
    int i;

    for (i = 0; i < MAX_BULLETS; i++) {
        if (!bullets[i].active) continue;
        // The gun's muzzle in the left-facing player frame; uncut, so a bullet shows only
        // while its whole 2x2 patch is on screen.
        rcRect.left = 0;
        rcRect.top = 15;
        rcRect.right = 2;
        rcRect.bottom = 17;
        BlitWithRetry(lpDDSPlayer, bullets[i].x - xoff - 32 * tilex, bullets[i].y, &rcRect,
                      DDBLTFAST_NOCOLORKEY);
    }
}

void DrawPickups() {
    RECT rcRect;
    int i;

    for (i = 0; i < MAX_PICKUPS; i++) {
        if (!pickups[i].active) continue;
        // Type 7 lies beyond the sheet's seven cells and is never drawn.
        SpriteCell(&rcRect, pickups[i].type, 0);
        DrawSpriteCut(lpDDSPickups, &rcRect, pickups[i].x, pickups[i].y);
    }
}

// A 16x16 cell of the status sheet.
static void DrawStatusCell(int cell, int x) {
    RECT rcRect;

    rcRect.left = 16 * cell;
    rcRect.top = 0;
    rcRect.right = 16 * cell + 16;
    rcRect.bottom = 16;
    BlitWithRetry(lpDDSStatus, x, 0, &rcRect, DDBLTFAST_SRCCOLORKEY);
}

void DrawStatus() {
    char num[20];
    int i, ammo;

    // Hearts beyond the 40th would start at x 640 and are refused.
    for (i = 0; i < player.hp; i++) DrawStatusCell(0, 16 * i);

    // A field of 2 cells below 10 rounds, else 4; cells after the last digit hold 0 (blank),
    // and a count of 10000 or more shows its first four digits.
    ammo = weapons[player.currentweapon].ammo;
    memset(num, 0, sizeof(num));
    sprintf(num, "%d", ammo);
    DrawTextA(576, 0, num, ammo < 10 ? 2 : 4);

    for (i = 0; i < 3; i++)
        if (weapons[i].active) DrawStatusCell(1 + i, 512 + 16 * i);

    // Shown whether or not the selected weapon is owned or loaded.
    DrawStatusCell(4 + player.currentweapon, 560);
}

// Every call the game makes has the four arguments of its own DrawTextA, which returns
// nothing; were a call to resolve to the Win32 one (an int), this would fail to compile.
static_assert(std::is_void<decltype(DrawTextA(0, 0, "", 0))>::value, "the game's DrawTextA");

void DrawTextA(int x, int y, const char* string, int size) {
    RECT rcRect;
    int i, c, row, col;

    for (i = 0; i < size; i++) {
        // Read signed, as the font's table does: bytes 128-255 fall outside it.
        c = (signed char)string[i];
        if (c == 10) return;  // a line feed ends the text
        if (c >= 32 && c <= 126) {
            row = (c - 32) / 16;
            col = (c - 32) % 16;
        } else {
            row = 5;  // the empty cell after '~'
            col = 15;
        }
        rcRect.left = 16 * col;
        rcRect.top = 16 * row;
        rcRect.right = 16 * col + 16;
        rcRect.bottom = 16 * row + 16;
        // A character off the screen is refused; those before and after it still show.
        BlitWithRetry(lpDDSFont, x + 16 * i, y, &rcRect, DDBLTFAST_SRCCOLORKEY);
    }
}
