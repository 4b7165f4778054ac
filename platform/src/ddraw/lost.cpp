// Marks every surface lost at once, as Windows does when the display is taken away.
#include "lost.h"

#include "display.h"
#include "surface.h"
#include "trace.h"

namespace tublo::ddraw {

void mark_all_surfaces_lost() {
    for (Surface* s : live_surfaces()) s->mark_lost();
    tracef("lost");
}

}  // namespace tublo::ddraw
