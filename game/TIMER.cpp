// The frame timer: frames per second for the on-screen rate and, with pacing on, the number
// of whole MSPF periods each game frame must run as ticks. It reads GetTickCount once per
// frame and never waits; unsigned 32-bit differences keep the tick count's wrap harmless.
#include <windows.h>

#include "CONFIG.h"
#include "TIMER.h"

timer_info Timer;  // all zero until the first GameInit

void Timer_Init() {
    Timer.StartTime = GetTickCount();
    Timer.LastMS = Timer.StartTime;
    Timer.MSPF = config.mspf;
    Timer.Active = config.usetimer;
    Timer.Count = 1;  // stays 1 without pacing: one tick per drawn frame
}

void Timer_Time() {
    Timer.EndTime = GetTickCount();
    Timer.CurrentFPS++;

    // The window moves on by exactly one second, not to EndTime, so after a stall it catches
    // up one second per frame (showing 1 meanwhile).
    if (Timer.EndTime - Timer.LastMS >= 1000) {
        Timer.LastMS += 1000;
        Timer.FPS = Timer.CurrentFPS;
        Timer.CurrentFPS = 0;
    }

    // MSPF is 1 to 1000 whenever the settings switched pacing on (Load_Config's fallback).
    // The part of a period already elapsed is dropped when a new period starts.
    if (Timer.Active) {
        DWORD elapsed = Timer.EndTime - Timer.StartTime;
        Timer.Count = (int)(elapsed / (DWORD)Timer.MSPF);
        if (elapsed >= (DWORD)Timer.MSPF) Timer.StartTime = Timer.EndTime;
    }
}
