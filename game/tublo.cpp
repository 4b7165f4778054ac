// Tublo's spine: the globals of the world, the entry and message loop, the window procedure,
// the state dispatcher, start-up and shutdown of the display, and the sequencer music.
// Everything runs on the window's thread; the loop never sleeps (the flip sets the pace).
#include <cstdio>
#include <cstring>

#include <windows.h>
#include <ddraw.h>
#include <mmsystem.h>

#include "CDMUSIC.h"
#include "CONFIG.h"
#include "DDUTIL.h"
#include "DS_FUNCT.h"
#include "tublo.h"

// ---- Program state --------------------------------------------------------------------------
int GameState = 1;               // 1 title screen, 2 a game is running
HWND main_window_handle = NULL;  // the one window

// ---- World state --------------------------------------------------------------------------
player_info player;                      // the player, in screen coordinates
monster_info monsters[MAX_MONSTERS];     // monsters of the level, world coordinates
bullet_info bullets[MAX_BULLETS];        // bullets in flight
pickup_info pickups[MAX_PICKUPS];        // pickups lying in the level
weapon_info weapons[MAX_WEAPONS];        // entries 0-2 are the game's weapons
int dungeon1[LEVEL_ROWS][LEVEL_COLS];    // the level grid, row first
int tilex, tiley, xoff, yoff;            // column/row at the screen's corner and pixels hidden
bool can_scroll_left, can_scroll_right;  // the view may move further that way
int LevelLength;                         // last column the view may start at
int NumLevels;                           // index of the last level in levels.dat

// ---- Sound and music flags ---------------------------------------------------------------
bool DS_InitOK = false;      // DS_Init succeeded: sound effects run
bool music_enabled = false;  // the sequencer is open under "jazz"

// ---- Display objects ----------------------------------------------------------------------
LPDIRECTDRAW lpDD = NULL;
LPDIRECTDRAWSURFACE lpDDSPrimary = NULL;  // the visible page
LPDIRECTDRAWSURFACE lpDDSBack = NULL;     // every frame is drawn here
LPDIRECTDRAWSURFACE lpDDSTiles = NULL, lpDDSPlayer = NULL, lpDDSMonster = NULL;
LPDIRECTDRAWSURFACE lpDDSStatus = NULL, lpDDSPickups = NULL, lpDDSFont = NULL;
LPDIRECTDRAWPALETTE lpDDPal = NULL;  // the tiles bitmap's colours

// The six sheets in the order start-up creates them, a restore reloads them and shutdown
// releases them.
#define NUM_SHEETS 6
static LPDIRECTDRAWSURFACE* const sheet_surface[NUM_SHEETS] = {&lpDDSTiles,  &lpDDSPlayer,  &lpDDSMonster,
                                                               &lpDDSStatus, &lpDDSPickups, &lpDDSFont};
static const char* const sheet_name[NUM_SHEETS] = {"IDB_BackGround_Tiles", "IDB_Player_Sprites",
                                                   "IDB_Monster_Sprites",  "IDB_Status_Sprites",
                                                   "IDB_Pickup_Sprites",   "IDB_Font"};

static const char* const WINDOW_TITLE = "Tublo v0.1 BETA";

// ---- Entry and message loop ---------------------------------------------------------------

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    MSG msg;
    (void)hPrevInstance;
    (void)lpCmdLine;

    if (!DO_Init(hInstance, nCmdShow)) return 0;

    // A waiting message always goes before a frame; an empty queue runs one frame at once.
    while (1) {
        if (PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) {
            if (!GetMessageA(&msg, NULL, 0, 0)) return (int)msg.wParam;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            Critical();
        }
    }
}

LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            break;
        case WM_DESTROY:
            FiniObjects();
            PostQuitMessage(0);
            break;
        case WM_SETCURSOR:
            // The game is played with the keyboard alone: no pointer over the window.
            SetCursor(NULL);
            return TRUE;
        default:
            break;
    }
    // WM_CLOSE is left to the default handling, which destroys the window.
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

void Critical() {
    // The game frame runs in the very call in which SPACE started the game.
    if (KEY_DOWN(VK_SPACE) && GameState == 1) {
        GameState = 2;
        GameInit();
        PlayerInit();
    }
    if (GameState == 1) TitleUpdateScreen();
    if (GameState == 2) GameUpdateScreen();
}

void FiniObjects() {
    DD_Fini();
    DS_Fini();
    Close_Music();
    StopCD();  // also a disc the game did not start
}

bool DD_InitFail(HWND hwnd) {
    FiniObjects();
    MessageBoxA(hwnd, "DirectDraw Init FAILED", WINDOW_TITLE, MB_OK);
    // Destroying the window runs FiniObjects once more; everything is already cleared.
    DestroyWindow(hwnd);
    return false;
}

// ---- Start-up -------------------------------------------------------------------------------

bool DO_Init(HINSTANCE hInstance, int nCmdShow) {
    WNDCLASSA wc;
    DDSURFACEDESC ddsd;
    DDSCAPS ddscaps;
    HWND hwnd;
    int i;

    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    // Narrow forms throughout: MAKEINTRESOURCE and IDC_ARROW widen in a UNICODE build.
    wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(300));
    wc.hCursor = LoadCursorA(NULL, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = "TUBLO";
    RegisterClassA(&wc);

    hwnd = CreateWindowExA(0, "TUBLO", WINDOW_TITLE, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                           GetSystemMetrics(SM_CYSCREEN), NULL, NULL, hInstance, NULL);
    if (!hwnd) return false;

    main_window_handle = hwnd;
    ShowWindow(hwnd, nCmdShow);
    UpdateWindow(hwnd);

    // Whatever the settings reader leaves in config is used, also when there was no file.
    Load_Config();

    if (DirectDrawCreate(NULL, &lpDD, NULL) != DD_OK) return DD_InitFail(main_window_handle);
    if (lpDD->SetCooperativeLevel(main_window_handle,
                                  DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT) != DD_OK)
        return DD_InitFail(main_window_handle);
    if (lpDD->SetDisplayMode(640, 480, config.bpp) != DD_OK) return DD_InitFail(main_window_handle);

    memset(&ddsd, 0, sizeof(ddsd));
    ddsd.dwSize = sizeof(ddsd);  // our records' own size, not the 32-bit Windows one
    ddsd.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    ddsd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    ddsd.dwBackBufferCount = 1;
    if (lpDD->CreateSurface(&ddsd, &lpDDSPrimary, NULL) != DD_OK) return DD_InitFail(main_window_handle);

    ddscaps.dwCaps = DDSCAPS_BACKBUFFER;
    if (lpDDSPrimary->GetAttachedSurface(&ddscaps, &lpDDSBack) != DD_OK)
        return DD_InitFail(main_window_handle);

    // No palette is no failure: the sheets still load, only the colours may be off.
    lpDDPal = DDLoadPalette(lpDD, sheet_name[0]);
    if (lpDDPal) lpDDSPrimary->SetPalette(lpDDPal);

    for (i = 0; i < NUM_SHEETS; i++) {
        *sheet_surface[i] = DDLoadBitmap(lpDD, sheet_name[i], 0, 0);
        if (*sheet_surface[i] == NULL) return DD_InitFail(main_window_handle);
        DDSetColorKey(*sheet_surface[i], RGB(0, 0, 0));
    }

    if (config.useds) DS_InitOK = DS_Init();
    if (DS_InitOK) {
        DS_LoadWAVRcs("ow.wav", 0);
        DS_LoadWAVRcs("gun.wav", 1);
        DS_LoadWAVRcs("sgun.wav", 2);
    }
    if (DS_InitOK && config.usewav) DS_LoadWAV("tublo.wav", 3);

    NumLevels = GetNumberofLevels();

    // The box goes first and the close request after it: a request already waiting would be
    // delivered by the box's own modal loop, destroying the window and the box with it before
    // the player could read why the game ends. The program then ends through the normal path.
    if (!Load_Level(0)) {
        DebugMessage("Unable to Load the Level");
        PostMessageA(main_window_handle, WM_CLOSE, 0, 0);
    }

    player.currentlevel = 0;
    return true;
}

// ---- Display restore and shutdown -----------------------------------------------------------

HRESULT DD_RestoreAll() {
    HRESULT ddrval;
    int i;

    ddrval = lpDDSPrimary->Restore();
    if (ddrval != DD_OK) return ddrval;

    // A sheet that cannot be restored keeps no picture; the others are still tried. The
    // palette and colour keys survive a loss and are not set again.
    for (i = 0; i < NUM_SHEETS; i++) {
        if (*sheet_surface[i] == NULL) continue;  // never loaded: nothing to restore
        ddrval = (*sheet_surface[i])->Restore();
        if (ddrval == DD_OK) DDReLoadBitmap(*sheet_surface[i], sheet_name[i]);
    }
    return ddrval;
}

void DD_Fini() {
    int i;

    if (lpDD == NULL) return;

    if (lpDDSPrimary != NULL) {
        lpDDSPrimary->Release();
        lpDDSPrimary = NULL;
        lpDDSBack = NULL;  // it went with the primary surface
    }
    for (i = 0; i < NUM_SHEETS; i++) {
        if (*sheet_surface[i] != NULL) {
            (*sheet_surface[i])->Release();
            *sheet_surface[i] = NULL;
        }
    }
    if (lpDDPal != NULL) {
        lpDDPal->Release();
        lpDDPal = NULL;
    }
    lpDD->Release();
    lpDD = NULL;
}

// ---- Sequencer music --------------------------------------------------------------------------
// No command waits or asks for a notice: the sequencer plays in the background and the
// game never hears when the piece ends.

void Open_Music() {
    char strCommandString[80];

    sprintf(strCommandString, "open TUBLO.MID type sequencer alias jazz");
    // A failed open leaves the flag alone: a second open while "jazz" is already open fails,
    // and the music must keep working.
    if (mciSendStringA(strCommandString, NULL, 0, NULL) == 0) music_enabled = true;
}

void Start_Or_Restart_Track() {
    if (!music_enabled) return;
    if (mciSendStringA("play jazz from 0", NULL, 0, NULL) != 0) music_enabled = false;
}

void Stop_Music() {
    if (music_enabled) mciSendStringA("stop jazz", NULL, 0, NULL);
}

void Close_Music() {
    if (music_enabled) {
        mciSendStringA("stop jazz", NULL, 0, NULL);
        mciSendStringA("close jazz", NULL, 0, NULL);
    }
}
