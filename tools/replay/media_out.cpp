// PNG shots of the shown frame (libpng) and WAV files of the captured audio.
#include <png.h>

#include <cstdio>
#include <vector>

#include "outputs.h"

namespace replay {
namespace {

// Writes the two binary outputs: a buffer of 32-bit pixels becomes an RGB PNG, row by row, and
// interleaved 16-bit samples become a WAV with a hand-built header. The two writers share no
// state. Each reports a failure on stderr and returns false, and each counts a failed fclose as a
// failed write, because buffered bytes may reach the disk only then.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Shifting makes the byte order independent of the machine: 44100 (0xAC44) in 4 bytes gives 44 AC
// 00 00. `bytes` must not exceed 4, the width of value.
void put_le(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

bool write_shot(const std::string& path, const uint32_t* xrgb) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "tublo-replay: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<unsigned char> row(kWidth * 3);
    bool ok = png && info;
    // libpng reports an error in the calls below by jumping back here, where setjmp then returns
    // nonzero and control falls through to the cleanup. row is built earlier so that no jump skips
    // its destructor.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint32_t p = xrgb ? xrgb[y * kWidth + x] : 0;
                // The top byte of the pixel is dropped: 0x00FF8040 gives FF, 80, 40.
                row[x * 3 + 0] = static_cast<unsigned char>(p >> 16);
                row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
                row[x * 3 + 2] = static_cast<unsigned char>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands before ok so that the file is closed even after an error.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "tublo-replay: cannot write %s\n", path.c_str());
    return ok;
}

bool write_audio(const std::string& path, const std::vector<int16_t>& stereo44k) {
    const uint32_t data_bytes = static_cast<uint32_t>(stereo44k.size() * sizeof(int16_t));
    std::vector<unsigned char> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36, so one stereo
    // frame (4 bytes) gives 40.
    put_le(header, 36 + data_bytes, 4);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_le(header, 16, 4);
    put_le(header, 1, 2);          // PCM
    put_le(header, 2, 2);          // stereo
    put_le(header, 44100, 4);      // frames per second
    put_le(header, 44100 * 4, 4);  // bytes per second
    put_le(header, 4, 2);          // bytes per frame
    put_le(header, 16, 2);         // bits per sample
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    put_le(header, data_bytes, 4);

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "tublo-replay: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    std::vector<unsigned char> le;  // samples little-endian whatever the machine
    le.reserve(data_bytes);
    for (int16_t s : stereo44k) put_le(le, static_cast<uint16_t>(s), 2);
    ok = ok && std::fwrite(le.data(), 1, le.size(), f) == le.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "tublo-replay: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace replay
