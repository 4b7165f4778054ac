// The sdl host's frame: the layer draws each frame straight into the streaming texture,
// locked for it by frame_buffer() and unlocked by present(), which draws it scaled by the
// scale mode (through the sharp filter where the size is no whole multiple) with black
// borders; a 32-bit page of the layer's own is uploaded as it is (present_page). One upload
// per frame and no copy of our own where the texture's format (RGB888) is the layer's
// words; a BGR888 one (sdl_texture.cpp) costs a red-blue swap.
#include "sdl_host.h"

namespace sdl_host {

bool unlock_frame() {
    if (!state.frame_locked) return false;
    SDL_UnlockTexture(state.texture);
    state.frame_locked = false;
    return true;
}

namespace {

// The frame enlarged ux x uy times by whole pixels, into the target texture kept for that
// size; null (the caller then smooths the frame itself) where the renderer has no target
// textures or one cannot be made.
SDL_Texture* enlarged_frame(int ux, int uy) {
    if (!state.enlarged || state.enlarged_x != ux || state.enlarged_y != uy) {
        if (state.enlarged) SDL_DestroyTexture(state.enlarged);
        state.enlarged = SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                           kFrameWidth * ux, kFrameHeight * uy);
        state.enlarged_x = ux;
        state.enlarged_y = uy;
        if (!state.enlarged) return nullptr;
        SDL_SetTextureScaleMode(state.enlarged, SDL_ScaleModeLinear);
    }
    if (SDL_SetRenderTarget(state.renderer, state.enlarged) != 0) return nullptr;
    SDL_SetTextureScaleMode(state.texture, SDL_ScaleModeNearest);
    SDL_RenderCopy(state.renderer, state.texture, nullptr, nullptr);
    SDL_SetRenderTarget(state.renderer, nullptr);
    return state.enlarged;
}

// The software renderer's sharp picture at the placement's size: the frame read from its
// texture (a software texture's lock hands out its own memory, which holds the frame as last
// drawn) and filtered in one pass into a streaming texture of the same format (the filter
// treats red and blue alike). Null where either texture cannot be had.
SDL_Texture* sharpened_frame(const Placement& p) {
    if (!state.sharpened || state.sharpened_w != p.w || state.sharpened_h != p.h) {
        if (state.sharpened) SDL_DestroyTexture(state.sharpened);
        Uint32 format = SDL_PIXELFORMAT_RGB888;
        SDL_QueryTexture(state.texture, &format, nullptr, nullptr, nullptr);
        state.sharpened = SDL_CreateTexture(state.renderer, format, SDL_TEXTUREACCESS_STREAMING, p.w, p.h);
        state.sharpened_w = p.w;
        state.sharpened_h = p.h;
        if (!state.sharpened) return nullptr;
    }
    state.sharp.resize(p.w, p.h, p.upscale_x, p.upscale_y);
    void* frame = nullptr;
    void* out = nullptr;
    int frame_pitch = 0, out_pitch = 0;
    if (SDL_LockTexture(state.texture, nullptr, &frame, &frame_pitch) != 0) return nullptr;
    if (SDL_LockTexture(state.sharpened, nullptr, &out, &out_pitch) != 0) {
        SDL_UnlockTexture(state.texture);
        return nullptr;
    }
    state.sharp.scale(static_cast<const uint32_t*>(frame), frame_pitch, static_cast<uint32_t*>(out),
                      out_pitch);
    SDL_UnlockTexture(state.sharpened);
    SDL_UnlockTexture(state.texture);
    SDL_SetTextureScaleMode(state.sharpened, SDL_ScaleModeNearest);
    return state.sharpened;
}

}  // namespace

// Only the borders are filled, not the whole output: a renderer's back buffer holds
// nothing after a present, but a software renderer does not first clear the part the
// frame then covers. A software renderer keeps its output between presents, so it fills
// them again only when they may have gone (the host forgets them on every window event).
SDL_Rect draw_frame(int w, int h) {
    const Placement p = place_frame(w, h, state.scale_mode);
    const SDL_Rect target = {p.x, p.y, p.w, p.h};
    // Enlarged first (drawing into the target texture), so the window is drawn in one go.
    SDL_Texture* source = state.texture;
    if (p.smooth && state.software_renderer) {
        if (SDL_Texture* sharpened = sharpened_frame(p)) source = sharpened;
    } else if (p.smooth && (p.upscale_x > 1 || p.upscale_y > 1)) {
        if (SDL_Texture* enlarged = enlarged_frame(p.upscale_x, p.upscale_y)) source = enlarged;
    }
    if (source == state.texture)
        SDL_SetTextureScaleMode(state.texture, p.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const bool borders_kept = state.keeps_output && state.borders_w == w && state.borders_h == h;
    if (!borders_kept) {
        const SDL_Rect borders[4] = {
            {0, 0, w, target.y},                                                 // above
            {0, target.y + target.h, w, h - target.y - target.h},                // below
            {0, target.y, target.x, target.h},                                   // left
            {target.x + target.w, target.y, w - target.x - target.w, target.h},  // right
        };
        SDL_Rect fill[4];
        int count = 0;
        for (const SDL_Rect& r : borders)
            if (r.w > 0 && r.h > 0) fill[count++] = r;
        SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
        if (count) SDL_RenderFillRects(state.renderer, fill, count);
        state.borders_w = w;
        state.borders_h = h;
    }
    SDL_RenderCopy(state.renderer, source, nullptr, &target);
    return target;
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
    state.frame_pixels = static_cast<uint32_t*>(pixels);
    state.frame_pitch = pitch;
    return {state.frame_pixels, pitch};
}

// SDL's GL, GLES2 and software renderers hand out a locked streaming texture as a buffer of
// their own in main memory, kept as written until the unlock uploads it: the layer may draw
// its frames there, reading back what it drew. Other renderers may map memory that is
// slow to read, or lose what was written; the layer then draws in its own pages.
bool draws_in_frame() {
    SDL_RendererInfo info;
    if (!sdl_host::state.renderer || SDL_GetRendererInfo(sdl_host::state.renderer, &info) != 0 || !info.name)
        return false;
    static const char* const kPlainMemory[] = {"opengl", "opengles2", "software"};
    for (const char* name : kPlainMemory)
        if (SDL_strcmp(info.name, name) == 0) return true;
    return false;
}

// A 32-bit page goes to an RGB888 texture as it is (the texture ignores the top bytes):
// under OpenGL that is one upload straight from the page, no copy of the layer's own. A
// BGR888 texture is locked and the page swapped into it. Nothing of the page is kept, so
// its leaving needs nothing.
bool shows_pages() { return true; }
void present_page(const uint32_t* pixels, std::ptrdiff_t pitch) {
    using sdl_host::state;
    if (!state.renderer || !state.texture) return;
    sdl_host::unlock_frame();  // a frame handed out and never presented is dropped
    if (state.swap_red_blue) {
        void* texture_pixels = nullptr;
        int texture_pitch = 0;
        if (SDL_LockTexture(state.texture, nullptr, &texture_pixels, &texture_pitch) != 0) return;
        sdl_host::swap_red_blue(pixels, pitch, static_cast<uint32_t*>(texture_pixels), texture_pitch);
        SDL_UnlockTexture(state.texture);
    } else if (SDL_UpdateTexture(state.texture, nullptr, pixels, static_cast<int>(pitch)) != 0) {
        return;
    }
    sdl_host::show_texture();
}
void page_leaving(const uint32_t*) {}

}  // namespace host
