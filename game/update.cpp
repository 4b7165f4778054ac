// The game's frames: level and life start, the title screen, the game frame and one tick of
// the player's control, plus the bounds-checked grid reads and cell tests that the player
// and the monsters share. All movement is in 4-pixel steps; the view never scrolls vertically.
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "CDMUSIC.h"
#include "CONFIG.h"
#include "DS_FUNCT.h"
#include "TIMER.h"
#include "tublo.h"

// ---- The grid and the cell tests ----------------------------------------------------------

int CellCode(int row, int col) {
    // Nothing falls out of the world (a player in a pit can still jump out), the level ends
    // in walls at both sides, and there is open sky above the top row.
    if (col < 0 || col >= LEVEL_COLS) return SOLID_TILE;
    if (row >= LEVEL_ROWS) return SOLID_TILE;
    if (row < 0) return 0;
    return dungeon1[row][col];
}

bool CellSolid(int row, int col) { return CellCode(row, col) >= SOLID_TILE; }

bool OnGround(int x, int y, int col0, int row0) {
    return CellSolid(y / 32 + 1 + row0, x / 32 + col0) || CellSolid(y / 32 + 1 + row0, x / 32 + 1 + col0);
}

// Looks one whole column beyond the column of x + 4, while the left test looks at the
// column of x - 4 itself: walkers stop 4 pixels short of a wall on their right, flush
// (the player) or 2 pixels off (a monster) against one on their left.
bool BlockedRight(int x, int y, int col0, int row0) {
    return CellSolid((y + 28) / 32 + row0, (x + 4) / 32 + 1 + col0) ||
           CellSolid(y / 32 + row0, (x + 4) / 32 + 1 + col0);
}

bool BlockedLeft(int x, int y, int col0, int row0) {
    return CellSolid((y + 28) / 32 + row0, (x - 4) / 32 + col0) ||
           CellSolid(y / 32 + row0, (x - 4) / 32 + col0);
}

// The player's cells are found from its screen position plus the view's offsets, counted
// from the view's first cell.
static bool PlayerOnGround() { return OnGround(player.x + xoff, player.y - yoff, tilex, tiley); }

// ---- Level and life start --------------------------------------------------------------------

void GameInit() {
    int i;

    player.x = 32;
    player.y = 384;
    player.direction = 1;
    player.animnum = 0;
    player.jumping = false;
    player.jumpstate = 0;
    player.active = true;
    player.invonerable = false;
    player.invonerablestate = 0;
    player.lastshot = 0;

    // Nothing of the previous level survives into the next: the loader only takes free entries.
    for (i = 0; i < MAX_MONSTERS; i++) monsters[i].active = false;
    for (i = 0; i < MAX_PICKUPS; i++) pickups[i].active = false;

    if (!Load_Level(player.currentlevel)) PostMessageA(main_window_handle, WM_CLOSE, 0, 0);

    tilex = 0;
    tiley = 0;
    xoff = 0;
    yoff = 0;
    can_scroll_left = false;
    can_scroll_right = true;

    for (i = 0; i < MAX_BULLETS; i++) bullets[i].active = false;

    Timer_Init();
}

// pausecycles, ammo, sound, damage, speed, owned: the weapons as every life starts them.
static const weapon_info start_weapons[3] = {
    {6, 0, 1, 1, 8, false},
    {15, 0, 2, 10, 8, false},
    {0, 0, 1, 2, 16, false},
};

void PlayerInit() {
    int i;

    player.hp = 10;
    player.currentweapon = 0;

    // A fresh player owns nothing and has no ammunition: it cannot fire until a pickup.
    for (i = 0; i < 3; i++) weapons[i] = start_weapons[i];

    // Every life restarts each enabled music source from its beginning: CD, WAV, MIDI.
    if (config.usecd && ReadCD() > 0) PlayCD(config.cdtrack);
    if (DS_InitOK && config.usewav) DS_Play(3);
    if (config.usemidi) {
        // Opened again on every life; a failed second open keeps the music going.
        Open_Music();
        Start_Or_Restart_Track();
    }
}

// ---- Title screen -------------------------------------------------------------------------

// A line of text centred on the 640-pixel screen by its width in 16-pixel cells.
static void DrawCentred(int y, const char* text) {
    int length = (int)strlen(text);
    DrawTextA((640 - 16 * length) / 2, y, text, length);
}

void TitleUpdateScreen() {
    int i, o, t;

    // The first twenty columns of the level loaded at start-up, unscrolled.
    for (i = 0; i < 20; i++) {
        for (o = 0; o < 15; o++) {
            t = CellCode(o, i);
            DrawTiles(32 * i, 32 * o, 32 * t, 0, 32 * t + 32, 32);
        }
    }

    // The credits name no platform: every build (Linux, Windows, the browser) shows the
    // same title, and the Windows check compares its frames with ours.
    DrawCentred(16, "Tublo");
    DrawCentred(64, "A game by the Tublo team");
    DrawCentred(112, "Made with love");
    DrawCentred(160, "in 2026");
    DrawCentred(208, "Press SpaceBar to Play!");

    FlipScreen();
}

// ---- Game frame ------------------------------------------------------------------------------

void GameUpdateScreen() {
    int timer;
    char fps[20];

    // The close request is handled after this frame, which still runs to its end.
    if (KEY_DOWN(VK_ESCAPE)) PostMessageA(main_window_handle, WM_CLOSE, 0, 0);

    Timer_Time();

    // Timer.Count is read afresh before every tick: a restart inside a tick sets it to 1
    // and so ends the loop after that tick.
    for (timer = 0; timer < Timer.Count; timer++) GameTick();

    DrawBackGround();
    DrawPlayer();
    DrawMonsters();
    DrawBullets();
    DrawStatus();
    DrawTextA(0, 460, "FPS:", 4);

    // A field of four cells; those after the last digit hold 0 and show blank.
    memset(fps, 0, sizeof(fps));
    sprintf(fps, "%d", Timer.FPS);
    DrawTextA(64, 460, fps, 4);

    // The closing message lands on top of the scene; pickups are painted over everything.
    DetectMisc();
    DrawPickups();

    FlipScreen();
}

void GameTick() {
    int i;
    weapon_info* w;

    // 1. A dead player or R starts the current level over with a fresh player.
    if (!player.active) {
        GameInit();
        PlayerInit();
    }

    // 2. M restarts every enabled music source.
    if (KEY_DOWN('M')) {
        if (config.usemidi) Start_Or_Restart_Track();
        if (config.usecd && ReadCD() > 0) PlayCD(config.cdtrack);
        if (DS_InitOK && config.usewav) {
            DS_Stop(3);
            DS_Play(3);
        }
    }

    // 3. N stops it.
    if (KEY_DOWN('N')) {
        if (config.usemidi) Stop_Music();
        if (DS_InitOK && config.usewav) DS_Stop(3);
        if (config.usecd) StopCD();
    }

    // 4. R: the level restarts at the start of the next tick.
    if (KEY_DOWN('R')) player.active = false;

    // 5. Weapon keys, the last that applies winning; only an owned, loaded weapon.
    if (KEY_DOWN('1') && weapons[0].ammo > 0 && weapons[0].active) player.currentweapon = 0;
    if (KEY_DOWN('2') && weapons[1].ammo > 0 && weapons[1].active) player.currentweapon = 1;
    if (KEY_DOWN('3') && weapons[2].ammo > 0 && weapons[2].active) player.currentweapon = 2;

    // 6. Fire into the first free bullet; with all 100 in flight nothing happens.
    w = &weapons[player.currentweapon];
    if (KEY_DOWN(VK_SPACE) && player.lastshot == 0 && w->ammo > 0) {
        for (i = 0; i < MAX_BULLETS; i++)
            if (!bullets[i].active) break;
        if (i < MAX_BULLETS) {
            bullets[i].active = true;
            bullets[i].x = tilex * 32 + player.x + xoff;
            if (player.direction != 0) bullets[i].x += 32;
            bullets[i].y = player.y + 15;
            bullets[i].direction = player.direction;
            bullets[i].type = player.currentweapon;
            player.lastshot = w->pausecycles;
            if (DS_InitOK) {
                // Restart the shot sound rather than let the last one finish.
                DS_Stop(w->sound);
                DS_Play(w->sound);
            }
            w->ammo--;
        }
    }

    // 7. Take-off needs ground under either foot and no jump in progress.
    if (KEY_DOWN(VK_UP) && !player.jumping && PlayerOnGround()) {
        player.jumping = true;
        player.jumpstate = 8;
    }

    // 8. Rise 32 pixels in 8 ticks; the ninth undoes its step and ends the jump. Nothing
    // above is tested: a jump passes up through solid cells.
    if (player.jumping) {
        player.jumpstate--;
        player.y -= 4;
        if (player.jumpstate < 0) {
            player.y += 4;
            player.jumping = false;
            player.jumpstate = 0;
        }
    }

    // 9. Shot delay.
    player.lastshot--;
    if (player.lastshot < 0) player.lastshot = 0;

    // 10. Protection after a monster's hit runs out on the 21st tick.
    if (player.invonerable) player.invonerablestate--;
    if (player.invonerablestate < 0) player.invonerable = false;

    // 11. Gravity.
    if (!player.jumping && !PlayerOnGround()) player.y += 4;

    // 12. Left: the view scrolls instead while the player is in the left half of the band.
    if (KEY_DOWN(VK_LEFT) && !BlockedLeft(player.x + xoff, player.y - yoff, tilex, tiley)) {
        player.direction = 0;
        player.animnum++;
        if (player.animnum > 1) player.animnum = 0;
        if (can_scroll_left && player.x <= 312) {
            xoff -= 4;
            can_scroll_right = true;
            if (xoff < 4) {
                xoff = 32;
                tilex--;
                if (tilex < 0) {
                    xoff = 0;
                    tilex = 0;
                    can_scroll_left = false;
                }
            }
        } else {
            player.x -= 4;
        }
    }

    // 13. Right: the view scrolls once the player reaches 328, until the level's last
    // column lines up with the screen's right edge.
    if (KEY_DOWN(VK_RIGHT) && !BlockedRight(player.x + xoff, player.y - yoff, tilex, tiley)) {
        player.direction = 1;
        player.animnum++;
        if (player.animnum > 1) player.animnum = 0;
        if (can_scroll_right && player.x >= 328) {
            xoff += 4;
            can_scroll_left = true;
            if (xoff > 32) {
                xoff = 4;
                tilex++;
                if (tilex > LevelLength) {
                    xoff = 32;
                    tilex = LevelLength;
                    can_scroll_right = false;
                }
            }
        } else {
            player.x += 4;
        }
    }

    // 14. The rest of the world.
    MoveMonsters();
    MoveBullets();
    DetectPickups();
    DetectMisc();
}
