// libFuzzer target: the input is an .ico file, decoded for the sizes the window icon and
// LoadIconA ask for. A decoded icon must be exactly as large as it says.
#include <cstdlib>

#include "gdi/ico_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int want : {16, 32, 48, 256}) {
        auto img = tublo::gdi::decode_ico(data, size, want);
        if (img && (img->width <= 0 || img->height <= 0 ||
                    img->pixels.size() != size_t(img->width) * size_t(img->height)))
            std::abort();
    }
    return 0;
}
