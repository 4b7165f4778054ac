// The tests' PNG reader over libpng's low-level interface (the simplified one applies gAMA,
// which would change the pixels the tests compare). Pixels as png_reader.h describes.
#include "png_reader.h"

#include <png.h>

#include <cstdio>

namespace tublo_test {

// Decodes the whole picture with one png_read_png call and packs its rows into a single array, row
// after row. A file that cannot be opened, a libpng error or an unexpected pixel layout gives an
// empty vector, and width and height are then left as they were.
std::vector<uint32_t> read_png(const std::string& path, int* width, int* height) {
    std::vector<uint32_t> out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // With no error handlers given, libpng reports an error by jumping back here with a non-zero
    // value, so the else branch runs and the cleanup below still happens.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_read_png(png, info,
                     PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_STRIP_ALPHA |
                         PNG_TRANSFORM_GRAY_TO_RGB,
                     nullptr);
        const size_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        // The loop steps three bytes a pixel, so any other layout is left out.
        if (png_get_channels(png, info) == 3 && png_get_rowbytes(png, info) == w * 3) {
            png_bytepp rows = png_get_rows(png, info);
            out.resize(w * h);
            for (size_t y = 0; y < h; ++y)
                for (size_t x = 0; x < w; ++x) {
                    const png_bytep px = rows[y] + 3 * x;
                    // Bytes 12 34 56 (hex) become 0x00123456.
                    out[y * w + x] = uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
                }
            if (width) *width = int(w);
            if (height) *height = int(h);
        }
    } else {
        out.clear();
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(f);
    return out;
}

}  // namespace tublo_test
