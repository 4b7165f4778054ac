// libFuzzer target: the input is a WAV file, opened by the browser build's own reader
// (platform/hosts/web/shim/sndfile_wav.cpp) as the CD drive opens a track, then read in
// pieces (whole, or a long file's first 16384 frames and its last piece), sought to a few
// places the input's last byte chooses, and read on for two pieces from each. Built alone:
// the native build links the real libsndfile, whose names the reader shares.
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_path;  // the input's file: made on the first call, removed at exit
void remove_input() { std::remove(g_path.c_str()); }

const std::string& write_input(const uint8_t* data, size_t size) {
    if (g_path.empty()) {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir && *dir ? dir : "/tmp") + "/tublo-fuzz-webwav-XXXXXX";
        const int fd = mkstemp(p.data());
        if (fd < 0) std::abort();
        close(fd);
        g_path = p;
        std::atexit(remove_input);
    }
    // Written over and cut to length, never emptied first (see fuzz_support.cpp: ext4 writes
    // a file emptied and rewritten out to the disk on close).
    std::FILE* f = std::fopen(g_path.c_str(), "r+b");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fflush(f) != 0 ||
        ftruncate(fileno(f), static_cast<off_t>(size)) != 0 || std::fclose(f) != 0)
        std::abort();
    return g_path;
}

constexpr sf_count_t kPiece = 256;
constexpr sf_count_t kWhole = 16384;

// Reads pieces of 256 frames until `frames` frames came or the data ended; the count read.
// With `exactly` the last read asks only for what is missing. The pieces' memory is kept
// from input to input: a header may claim thousands of channels for a few bytes of data.
sf_count_t read_frames(SNDFILE* file, int channels, sf_count_t frames, bool exactly) {
    static std::vector<float> piece;
    const size_t need = static_cast<size_t>(channels) * kPiece;
    if (piece.size() < need) piece.resize(need);
    sf_count_t total = 0;
    while (total < frames) {
        const sf_count_t ask = exactly ? std::min(kPiece, frames - total) : kPiece;
        const sf_count_t got = sf_readf_float(file, piece.data(), ask);
        if (got < 0 || got > ask) std::abort();
        if (got == 0) break;
        total += got;
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SF_INFO info{};
    SNDFILE* file = sf_open(write_input(data, size).c_str(), SFM_READ, &info);
    if (!file) return 0;
    if (info.channels <= 0 || info.frames < 0) std::abort();
    // Every frame the header promises is there to read (the data chunk is cut to the file):
    // all of a short file; of a long one the first kWhole frames (the reader refills its own
    // buffer many times over on the way) and the last piece, after which the data ends.
    if (info.frames <= kWhole) {
        if (read_frames(file, info.channels, info.frames + 1, false) != info.frames) std::abort();
    } else if (read_frames(file, info.channels, kWhole, true) != kWhole ||
               sf_seek(file, info.frames - kPiece, SEEK_SET) != info.frames - kPiece ||
               read_frames(file, info.channels, kPiece + 1, false) != kPiece) {
        std::abort();
    }
    // After each seek two pieces are read (or what is left): every frame from there is
    // where it should be, and the reading crosses from one piece into the next.
    const uint8_t choice = size > 0 ? data[size - 1] : 0;
    for (const sf_count_t to :
         {sf_count_t(0), info.frames / 2, info.frames, sf_count_t(choice), -sf_count_t(choice) - 1}) {
        const sf_count_t at = sf_seek(file, to, SEEK_SET);
        if (at < 0) continue;
        const sf_count_t left = info.frames - to;
        if (at != to ||
            read_frames(file, info.channels, 2 * kPiece, true) != (left < 2 * kPiece ? left : 2 * kPiece))
            std::abort();
    }
    sf_close(file);
    return 0;
}
