// What a program that runs WinMain more than once in one process (the tests, the replay
// runner, the benchmarks) asks of the layer itself, beside the Win32 API it implements.
// The game never includes this; the hosts never call it (a host does not call back up).
#pragma once

namespace tublo {

// Starts every part of the layer afresh, as a new process would find it, without sending
// a message or calling the game: no windows, classes, posted messages, cursors or icons
// (win32); the desktop's display mode and no primary surface (ddraw); every leftover sound
// buffer silent and the audio output let go (the mixer); every MCI device closed and the
// CD drive stopped, device IDs from 1 again (mci); no open files and the search path back
// to the current folder (files); every "not supported" notice to be said again. Objects an
// earlier run leaked stay valid to release but must not be used in the new run.
// Call right after headless::reset(), before each run of WinMain or each test.
void reset_layer();

}  // namespace tublo
