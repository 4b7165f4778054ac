// Losing display memory. The win32 area calls mark_all_surfaces_lost from the host's
// surfaces_lost event (the sdl host when the window is minimised or loses the focus while
// full screen; the headless driver and the replay runner's `lose` command on demand), and
// leave_host_frame before the window goes.
#pragma once

namespace tublo::ddraw {

// Every live surface answers DDERR_SURFACELOST until restored; traces `lost`.
void mark_all_surfaces_lost();

// The window is about to go, and the host's frame with it: a 32-bit back buffer being drawn
// there moves into the layer's own memory (DestroyWindow calls it before the host's).
void leave_host_frame();

}  // namespace tublo::ddraw
