// The sdl host's frame: the layer writes each picture straight into the streaming texture,
// locked for it by frame_buffer() and unlocked by present() before the texture is drawn.
// One upload per frame and no copy of our own; the texture's format (RGB888) is the
// layer's 0x00RRGGBB words.
#include "sdl_host.h"

namespace sdl_host {

bool unlock_frame() {
    if (!state.frame_locked) return false;
    SDL_UnlockTexture(state.texture);
    state.frame_locked = false;
    return true;
}

}  // namespace sdl_host

namespace host {

FrameBuffer frame_buffer() {
    using sdl_host::state;
    void* pixels = nullptr;
    int pitch = 0;
    sdl_host::unlock_frame();  // a frame handed out and never presented is dropped
    if (!state.texture || SDL_LockTexture(state.texture, nullptr, &pixels, &pitch) != 0) return {nullptr, 0};
    state.frame_locked = true;
    return {static_cast<uint32_t*>(pixels), pitch};
}

}  // namespace host
