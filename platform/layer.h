// What a program that runs WinMain more than once in one process (the tests, the replay
// runner, the benchmarks) asks of the layer itself, beside the Win32 API it implements: the
// reset between runs, and the one list of the operations a driver can make fail. The game
// never includes this; the hosts never call it (a host does not call back up).
#pragma once
#include <cstring>

namespace tublo {

// ---- Faults --------------------------------------------------------------------------------
// Every operation a driver can make fail (headless::arm_failure, tublo-replay --fail), each by
// the name drivers write; the call checks it first and fails with a typical error code:
// DSLock, DSUnlock and DSSetCooperativeLevel are IDirectSoundBuffer::Lock and Unlock and
// IDirectSound::SetCooperativeLevel, named apart from DirectDraw's SetCooperativeLevel.
// clang-format off
#define TUBLO_FAULT_OPERATIONS(X)                                                                   \
    X(CreateWindowExA) X(DirectDrawCreate) X(SetCooperativeLevel) X(SetDisplayMode) X(CreateSurface) \
    X(GetAttachedSurface) X(CreatePalette) X(LoadImageA) X(Restore) X(DirectSoundCreate)          \
    X(DSSetCooperativeLevel) X(CreateSoundBuffer) X(DSLock) X(DSUnlock) X(mciSendStringA)        \
    X(mciSendCommandA)
// clang-format on

enum class Fault {
#define TUBLO_FAULT_ENUMERATOR(name) name,
    TUBLO_FAULT_OPERATIONS(TUBLO_FAULT_ENUMERATOR)
#undef TUBLO_FAULT_ENUMERATOR
};

inline constexpr const char* kFaultNames[] = {
#define TUBLO_FAULT_NAME(name) #name,
    TUBLO_FAULT_OPERATIONS(TUBLO_FAULT_NAME)
#undef TUBLO_FAULT_NAME
};

inline const char* fault_name(Fault fault) { return kFaultNames[static_cast<int>(fault)]; }

// True when `name` is one of the operations above (compared exactly, as drivers write them).
inline bool is_fault_name(const char* name) {
    for (const char* known : kFaultNames)
        if (name && std::strcmp(name, known) == 0) return true;
    return false;
}

// ---- Reset ---------------------------------------------------------------------------------

// Starts every part of the layer afresh, as a new process would find it, without sending
// a message or calling the game: no windows, classes, posted messages, cursors or icons
// (win32); the desktop's display mode and no primary surface (ddraw); every leftover sound
// buffer silent and the audio output let go (the mixer); every MCI device closed and the
// CD drive stopped, device IDs from 1 again (mci); no open files, no made-up files (views)
// and the search path back to the current folder (files); every "not supported" notice to
// be said again. Objects an earlier run leaked stay valid to release but must not be used
// in the new run.
// Call right after headless::reset(), before each run of WinMain or each test.
void reset_layer();

}  // namespace tublo
