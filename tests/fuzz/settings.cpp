// libFuzzer target: the input is tublo.ini, read by Load_Config. Whatever the file holds,
// the pixel depth comes out as one the display offers and the frame time within 1-1000 ms.
#include <cstdlib>

#include "CONFIG.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file("tublo.ini", data, size);
    if (Load_Config()) {
        if (config.bpp != 8 && config.bpp != 16 && config.bpp != 24 && config.bpp != 32) std::abort();
        if (config.mspf < 1 || config.mspf > 1000) std::abort();
    }
    return 0;
}
