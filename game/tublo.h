// The main module: the program's spine (entry, window procedure, start-up, frames,
// shutdown), the world state's globals, the scene drawing and text, the game update and
// the sequencer music. Tests and the replay runner read these globals directly.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include "data.h"

// ---- Program state --------------------------------------------------------------------------
extern int GameState;               // 1 title screen, 2 a game is running
extern HWND main_window_handle;     // the one window; owner of message boxes, close target

// ---- World state --------------------------------------------------------------------------
extern player_info player;
extern monster_info monsters[MAX_MONSTERS];
extern bullet_info bullets[MAX_BULLETS];
extern pickup_info pickups[MAX_PICKUPS];
extern weapon_info weapons[MAX_WEAPONS];
extern int dungeon1[LEVEL_ROWS][LEVEL_COLS];  // the level grid, row first
extern int tilex, tiley, xoff, yoff;          // scroll position of the view
extern bool can_scroll_left, can_scroll_right;
extern int LevelLength;                        // columns in the level less 21: the last tilex
extern int NumLevels;                          // index of the last level in the level file

// ---- Sound and music flags ---------------------------------------------------------------
extern bool DS_InitOK;      // sound effects are running
extern bool music_enabled;  // the sequencer is open under the alias "jazz"

// ---- Display objects ----------------------------------------------------------------------
extern LPDIRECTDRAW lpDD;
extern LPDIRECTDRAWSURFACE lpDDSPrimary, lpDDSBack;
extern LPDIRECTDRAWSURFACE lpDDSTiles, lpDDSPlayer, lpDDSMonster, lpDDSStatus, lpDDSPickups, lpDDSFont;
extern LPDIRECTDRAWPALETTE lpDDPal;

// ---- Cell tests shared by the player and the monsters (box top-left at world x, y) -------
bool OnGround(int x, int y);
bool BlockedRight(int x, int y);
bool BlockedLeft(int x, int y);

// ---- Spine ---------------------------------------------------------------------------------
LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void Critical();
void FiniObjects();
bool DD_InitFail(HWND hwnd);
bool DO_Init(HINSTANCE hInstance, int nCmdShow);
void FlipScreen();
HRESULT DD_RestoreAll();
void DD_Fini();

// ---- Game ----------------------------------------------------------------------------------
void GameInit();
void PlayerInit();
void TitleUpdateScreen();
void GameUpdateScreen();
void GameTick();  // one tick of the game update (the body of GameUpdateScreen's tick loop)
void MoveMonsters();
void MoveBullets();
void DetectPickups();
void DetectMisc();

// ---- Drawing -------------------------------------------------------------------------------
void DrawBackGround();
void DrawTiles(int posx, int posy, int x1, int y1, int x2, int y2);
void DrawPlayer();
void DrawMonsters();
void DrawBullets();
void DrawStatus();
void DrawPickups();
void DrawTextA(int x, int y, const char* string, int size);  // const: callers pass literals

// ---- Sequencer music -----------------------------------------------------------------------
void Open_Music();
void Start_Or_Restart_Track();
void Stop_Music();
void Close_Music();
