// The layer's one reset (layer.h): each area forgets its own state, in an order where no
// part still refers to what another has just forgotten (devices before the mixer they feed).
#include "layer.h"

#include "audio/mixer.h"
#include "ddraw/display.h"
#include "demo.h"
#include "files/files.h"
#include "files/resolve.h"
#include "files/views.h"
#include "mci/devices.h"
#include "notice.h"
#include "win32/win32.h"

namespace tublo {

void reset_layer() {
    demo::reset();
    mci::close_every_device();
    mixer::reset();
    ddraw::reset_display();
    win32::reset();
    files::close_every_file();
    files::reset_search_roots();
    files::clear_views();
    reset_notices();
}

}  // namespace tublo
