// The main module: the program's spine (entry, window procedure, start-up, frames,
// shutdown), the world state's globals, the scene drawing and text, the game update and
// the sequencer music. Tests and the replay runner read and set these globals directly.
// Files: tublo.cpp (spine, start-up, display, music), update.cpp (frames and the tick),
// monsters.cpp, items.cpp (bullets, pickups, level end), draw.cpp (flip, scene, text).
#pragma once
#include <windows.h>
#include <ddraw.h>
#include "data.h"

// A key is down while bit 15 of its asynchronous state is set; keys are polled, never queued.
#define KEY_DOWN(vk) ((GetAsyncKeyState(vk) & 0x8000) != 0)

// ---- Program state --------------------------------------------------------------------------
extern int GameState;            // 1 title screen, 2 a game is running
extern HWND main_window_handle;  // the one window; owner of message boxes, close target

// ---- World state --------------------------------------------------------------------------
extern player_info player;
extern monster_info monsters[MAX_MONSTERS];
extern bullet_info bullets[MAX_BULLETS];
extern pickup_info pickups[MAX_PICKUPS];
extern weapon_info weapons[MAX_WEAPONS];
extern int dungeon1[LEVEL_ROWS][LEVEL_COLS];  // the level grid, row first
extern int tilex, tiley, xoff, yoff;          // scroll position of the view
extern bool can_scroll_left, can_scroll_right;
extern int LevelLength;  // columns in the level less 21: the last tilex
extern int NumLevels;    // index of the last level in the level file

// ---- Sound and music flags ---------------------------------------------------------------
extern bool DS_InitOK;      // sound effects are running
extern bool music_enabled;  // the sequencer is open under the alias "jazz"

// ---- Display objects ----------------------------------------------------------------------
extern LPDIRECTDRAW lpDD;
extern LPDIRECTDRAWSURFACE lpDDSPrimary, lpDDSBack;
extern LPDIRECTDRAWSURFACE lpDDSTiles, lpDDSPlayer, lpDDSMonster, lpDDSStatus, lpDDSPickups, lpDDSFont;
extern LPDIRECTDRAWPALETTE lpDDPal;

// ---- The level grid, bounds-checked (update.cpp) --------------------------------------------
// Code of cell (row, col); outside the grid: below the bottom row and beyond either side the
// world is solid ground, above the top row it is open sky. Every read of dungeon1 made while
// playing goes through here. Used by the cell tests, the bullets and the background drawing.
int CellCode(int row, int col);
bool CellSolid(int row, int col);
// The cell tests that the player (each tick) and the monsters (MoveMonsters) share, for a
// 32x32 box whose corner lies x, y pixels right of and below the corner of cell (row0, col0):
// the player passes its screen position plus the view's offsets with the view's first cell,
// a monster its world position with cell (0, 0). Each division truncates toward zero.
bool OnGround(int x, int y, int col0, int row0);      // ground under either foot
bool BlockedRight(int x, int y, int col0, int row0);  // wall before a step right
bool BlockedLeft(int x, int y, int col0, int row0);   // wall before a step left

// ---- Spine (tublo.cpp) ----------------------------------------------------------------------
// Window procedure of the class "TUBLO"; DispatchMessageA calls it between frames.
LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The state dispatcher: one title or game frame. Called by WinMain's loop on an empty queue.
void Critical();
// Releases display, sound, sequencer and CD, in that order. Called on WM_DESTROY and by
// DD_InitFail; harmless when run again.
void FiniObjects();
// Reports a failed display start-up and destroys the window; always false. Called by DO_Init.
bool DD_InitFail(HWND hwnd);
// Window, settings, display, sheets, sound and level 0. Called once by WinMain.
bool DO_Init(HINSTANCE hInstance, int nCmdShow);
// Restores every surface and reloads the sheets. Called by any flip or copy that met a loss.
HRESULT DD_RestoreAll();
// Releases the display objects. Called by FiniObjects.
void DD_Fini();

// ---- Game (update.cpp, monsters.cpp, items.cpp) ---------------------------------------------
// Start of a level (tables, scroll, timer). Called on SPACE, a restart, and a level change.
void GameInit();
// Start of a life (hit points, weapons, music). Called on SPACE, a restart and a new game.
void PlayerInit();
// One title frame, drawn and flipped. Called by Critical while GameState is 1.
void TitleUpdateScreen();
// One game frame: the due ticks, the scene, the flip. Called by Critical while GameState is 2.
void GameUpdateScreen();
// One tick of the game update (the body of GameUpdateScreen's tick loop); tests call it alone.
void GameTick();
// The parts of a tick after the player's own movement, in this order.
void MoveMonsters();
void MoveBullets();
void DetectPickups();
// Weapon change and level end; also called once per frame after the scene, to show the
// closing message over it.
void DetectMisc();

// ---- Drawing (draw.cpp): into lpDDSBack, each element left out when its copy fails -----------
// Shows the back buffer. Called at the end of every title and game frame.
void FlipScreen();
void DrawBackGround();
void DrawTiles(int posx, int posy, int x1, int y1, int x2, int y2);
void DrawPlayer();  // also clamps the player into the screen, writing the position back
void DrawMonsters();
void DrawBullets();
void DrawStatus();
void DrawPickups();
// Exactly `size` 16x16 font cells from (x, y); a line feed ends the text. The game's own
// routine: it overloads the Win32 DrawTextA (device context, text, length, rectangle, format),
// which takes five arguments and returns int, so no four-argument call can reach that one.
void DrawTextA(int x, int y, const char* string, int size);  // const: callers pass literals

// ---- Sequencer music (tublo.cpp) ------------------------------------------------------------
void Open_Music();              // PlayerInit with config.usemidi
void Start_Or_Restart_Track();  // PlayerInit and the M key
void Stop_Music();              // the N key
void Close_Music();             // FiniObjects
