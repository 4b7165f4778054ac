// The frame timer: counts frames per second for the on-screen rate and, with pacing on,
// tells each game frame how many whole MSPF periods (game ticks) have passed. It never
// waits; every time difference is unsigned 32-bit, so the tick count's wrap does no harm.
#pragma once
#include <windows.h>

struct timer_info {
    DWORD StartTime;  // start of the current pacing period (ms)
    DWORD EndTime;    // tick count read by the latest Timer_Time
    DWORD LastMS;     // start of the current one-second counting window
    int FPS;          // frames counted in the last whole second: the rate shown on screen
    int MSPF;         // length of one game tick (ms), from config.mspf
    int Count;        // game ticks the current frame must run
    int CurrentFPS;   // frames counted so far in the current second
    bool Active;      // pacing on, from config.usetimer
};
extern timer_info Timer;

// Restarts the pacing period and the one-second window, takes MSPF and Active from config and
// sets Count to 1. Called by GameInit at every start or restart of a level.
void Timer_Init();
// Reads the clock, counts the frame and works out Count. Called once at the start of every
// game frame, before its ticks (GameUpdateScreen); the title screen does not call it.
void Timer_Time();
