// The paused picture's lettering: "PAUSED" in the host's own 5x7 capitals, white on a dark
// translucent band across the middle of the frame, drawn with the renderer's rectangles
// over what the window shows. Nothing of the game's frame texture changes.
#include "sdl_host.h"

namespace sdl_host {
namespace {

constexpr int kGlyphW = 5, kGlyphH = 7, kGap = 1;
constexpr char kWord[] = "PAUSED";
constexpr int kLetters = sizeof kWord - 1;

// Each row of a letter, its leftmost pixel in bit 4.
struct Glyph {
    char letter;
    unsigned char rows[kGlyphH];
};
constexpr Glyph kGlyphs[] = {
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
};

const Glyph& glyph(char letter) {
    for (const Glyph& g : kGlyphs)
        if (g.letter == letter) return g;
    return kGlyphs[0];
}

// Every run of lit pixels is one rectangle: at most three a row in these letters.
constexpr int kMaxRects = kLetters * kGlyphH * 3;

}  // namespace

void draw_paused_overlay(const SDL_Rect& target) {
    // A letter pixel is a 60th of the frame's height: 8 output pixels at 640x480.
    const int unit = target.h / 60 > 1 ? target.h / 60 : 1;
    const int text_w = (kLetters * (kGlyphW + kGap) - kGap) * unit;
    const int text_h = kGlyphH * unit;
    const int band_h = text_h + 6 * unit;
    const SDL_Rect band = {target.x, target.y + (target.h - band_h) / 2, target.w, band_h};
    const int left = target.x + (target.w - text_w) / 2;
    const int top = band.y + 3 * unit;

    SDL_Rect rects[kMaxRects];
    int count = 0;
    for (int i = 0; i < kLetters; ++i) {
        const Glyph& g = glyph(kWord[i]);
        const int x0 = left + i * (kGlyphW + kGap) * unit;
        for (int row = 0; row < kGlyphH; ++row) {
            for (int col = 0; col < kGlyphW;) {
                if (!(g.rows[row] & (0x10 >> col))) {
                    ++col;
                    continue;
                }
                int end = col;
                while (end < kGlyphW && (g.rows[row] & (0x10 >> end))) ++end;
                if (count < kMaxRects)
                    rects[count++] = {x0 + col * unit, top + row * unit, (end - col) * unit, unit};
                col = end;
            }
        }
    }

    SDL_SetRenderDrawBlendMode(state.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 176);
    SDL_RenderFillRect(state.renderer, &band);
    SDL_SetRenderDrawBlendMode(state.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(state.renderer, 255, 255, 255, 255);
    SDL_RenderFillRects(state.renderer, rects, count);
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
}

}  // namespace sdl_host
