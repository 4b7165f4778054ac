// Display-wide state, kept in one function-local record so nothing runs before main.
#include "display.h"

#include <algorithm>

#include "palette.h"
#include "surface.h"

namespace tublo::ddraw {
namespace {

// Holds the one record of depth, exclusive flag, primary and live surfaces that display objects
// and surfaces share. It is built on the first call to state(), and the accessors below read or
// write it directly, without locking. The surface pointers are not owned: a surface must
// unregister before its memory goes, or the list would keep a dangling pointer.
struct DisplayState {
    int depth = kDesktopDepth;
    bool exclusive = false;
    Surface* primary = nullptr;
    std::vector<Surface*> surfaces;
};

DisplayState& state() {
    static DisplayState s;
    return s;
}

}  // namespace

int display_depth() { return state().depth; }
void set_display_depth(int bpp) { state().depth = bpp; }

bool exclusive_mode() { return state().exclusive; }
void set_exclusive_mode(bool exclusive) { state().exclusive = exclusive; }

void register_surface(Surface* surface) { state().surfaces.push_back(surface); }

void unregister_surface(Surface* surface) {
    auto& list = state().surfaces;
    list.erase(std::remove(list.begin(), list.end(), surface), list.end());
    // Clearing the primary here lets CreateSurface make a new one afterwards.
    if (state().primary == surface) state().primary = nullptr;
}

const std::vector<Surface*>& live_surfaces() { return state().surfaces; }

Surface* primary_surface() { return state().primary; }
void set_primary_surface(Surface* surface) { state().primary = surface; }

// The surface list is kept, so surfaces still alive can be marked lost and can unregister later.
void reset_display() {
    DisplayState& s = state();
    s.depth = kDesktopDepth;
    s.exclusive = false;
    s.primary = nullptr;
}

pixels::ColorTable palette_in_force() {
    const Surface* primary = state().primary;
    if (primary && primary->palette()) return primary->palette()->table();
    return pixels::default_palette();
}

}  // namespace tublo::ddraw
