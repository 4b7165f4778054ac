// libFuzzer target for the BMP and icon decoders: the input is read as a .bmp file, as a
// packed DIB and as an .ico. A decoded image must be exactly as large as it says.
// Built only with clang (-fsanitize=fuzzer,address,undefined).
#include <cstdlib>

#include "gdi/bmp_decode.h"
#include "gdi/ico_decode.h"

namespace {

void check(const std::optional<tublo::gdi::DecodedImage>& img) {
    if (!img) return;
    const size_t n = size_t(img->width) * size_t(img->height);
    if (img->width <= 0 || img->height <= 0 || img->pixels.size() != n || img->colorTable.size() > 256 ||
        (img->bitCount <= 8 && img->indices.size() != n))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(tublo::gdi::decode_bmp_file(data, size));
    check(tublo::gdi::decode_dib(data, size));
    check(tublo::gdi::decode_ico(data, size, 32));
    return 0;
}
