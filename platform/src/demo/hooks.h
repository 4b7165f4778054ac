// What the layer's own calls ask of the demo session (session.cpp): GetTickCount and
// GetAsyncKeyState (win32/system.cpp), the frame boundary in PeekMessageA
// (win32/messages.cpp), the flip (ddraw/surface.cpp), the host's lost-surface event (win32/window.cpp) and
// Restore's test of the window (ddraw/surface.cpp). With no demo under way each is the host's own answer.
#pragma once
#include <cstdint>

namespace tublo::demo {

uint32_t game_ticks();
bool game_key_down(int vk);
// PeekMessageA is about to tell the game its queue is empty: the game runs a frame next.
// The player may post WM_CLOSE here instead (its demo is over, or the real ESC stops it);
// PeekMessageA then looks at the queue once more.
void frame_begins();
// Flip is about to show a frame. The game's frame ends in its flip, so a recording takes the
// frame now, not when the next begins: a crash while it is shown, or after, still keeps it.
void frame_shown();
// The host lost display memory: true when the surfaces are to be marked lost now (while a
// demo plays, its own `lose` lines do that, and the machine's losses are left out).
bool host_surfaces_lost();
// Whether the window shows, for Restore: the demo's own while it plays.
bool window_shown();

}  // namespace tublo::demo
