// Marks every surface lost at once, as Windows does when the display is taken away, and
// takes the pages out of the host's frame before the window goes.
#include "lost.h"

#include "chain.h"
#include "display.h"
#include "surface.h"
#include "trace.h"

namespace tublo::ddraw {

void mark_all_surfaces_lost() {
    for (Surface* s : live_surfaces()) s->mark_lost();
    tracef("lost");
}

void leave_host_frame() { Chain::leave_host_frame(); }

}  // namespace tublo::ddraw
