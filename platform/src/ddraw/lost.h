// Losing display memory. The win32 area calls mark_all_surfaces_lost from the host's
// surfaces_lost event (the sdl host when the window is minimised or loses the focus while
// full screen; the headless driver and the replay runner's `lose` command on demand).
#pragma once

namespace tublo::ddraw {

// Every live surface answers DDERR_SURFACELOST until restored; traces `lost`.
void mark_all_surfaces_lost();

}  // namespace tublo::ddraw
