// The sdl host's pause: P, Pause or a pad's Start, or the window going out of sight (the
// focus lost, minimised, hidden) unless the command line said --no-autopause. While
// paused the game is held in idle() between two frames: the clock stands still (no frame
// is shown), the audio device plays silence, and "Paused" stands over the last frame.
#include "sdl_host.h"

namespace sdl_host {
namespace {

// How long the paused loop sleeps when no event comes; events wake it at once.
constexpr int kPausedWaitMs = 100;

// The last frame again, with "Paused" over it (over black before the first frame: the
// texture holds nothing yet). Drawn straight to the window: no frame of the game's, so the
// clock is not told.
void draw_paused() {
    if (!state.renderer || !state.texture) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(state.renderer, &w, &h);
    SDL_Rect target;
    if (state.last_shown_ms > 0) {
        target = draw_frame(w, h);
    } else {
        const Placement p = place_frame(w, h, state.scale_mode);
        target = {p.x, p.y, p.w, p.h};
        SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
        SDL_RenderClear(state.renderer);
    }
    draw_paused_overlay(target);
    SDL_RenderPresent(state.renderer);
}

}  // namespace

bool paused() { return state.paused_by_key || state.paused_auto; }

void toggle_pause() {
    if (paused()) {
        state.paused_by_key = false;
        state.paused_auto = false;  // until the window next goes out of sight
    } else {
        state.paused_by_key = true;
    }
}

void update_auto_pause() {
    const bool unseen = state.window && (!state.focused || state.minimised || state.hidden);
    if (unseen != state.unseen && !state.no_autopause) state.paused_auto = unseen;
    state.unseen = unseen;
}

void wait_while_paused() {
    if (!state.window) return;
    pause_audio(true);
    state.close_seen = false;
    draw_paused();
    while (paused() && state.window && !state.close_seen) {
        state.redraw = false;
        SDL_WaitEventTimeout(nullptr, kPausedWaitMs);
        host::pump_events();
        if (state.redraw && paused()) draw_paused();
    }
    pause_audio(false);
    frame_clock().hold();  // the pause was nobody's play
}

}  // namespace sdl_host
