// A RIFF WAVE reader behind the libsndfile calls the CD drive makes, for the browser
// build. Reads the fmt and data chunks (PCM 1-4 bytes a sample, 32-bit float, and
// WAVE_FORMAT_EXTENSIBLE of those); a chunk size running past the end of the file is cut
// to what is there. Anything else is "not a sound file", as libsndfile would say.
#include "sndfile.h"

#include <cstring>
#include <memory>

struct SNDFILE_tag {
    std::FILE* file = nullptr;
    long data_start = 0;
    sf_count_t frames = 0;
    sf_count_t position = 0;
    int channels = 0;
    int bytes_per_sample = 0;
    bool is_float = false;
    unsigned char buffer[4096];
};

namespace {

constexpr int kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xFFFE;

uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

float sample_at(const SNDFILE_tag& f, const unsigned char* p) {
    switch (f.bytes_per_sample) {
        case 1:
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 2:
            return static_cast<int16_t>(le16(p)) / 32768.0f;
        case 3:
            return static_cast<int32_t>(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) /
                   2147483648.0f;
        default:
            if (f.is_float) {
                uint32_t bits = le32(p);
                float v;
                std::memcpy(&v, &bits, sizeof v);
                return v;
            }
            return static_cast<int32_t>(le32(p)) / 2147483648.0f;
    }
}

// Finds fmt and data; false for anything that is not a WAV file we can read.
bool read_header(SNDFILE_tag* f, SF_INFO* info) {
    unsigned char riff[12];
    if (std::fread(riff, 1, 12, f->file) != 12 || std::memcmp(riff, "RIFF", 4) ||
        std::memcmp(riff + 8, "WAVE", 4))
        return false;
    std::fseek(f->file, 0, SEEK_END);
    const int64_t file_size = std::ftell(f->file);
    int64_t at = 12;  // 64-bit: a chunk size near 4 GiB must not wrap a 32-bit long
    bool have_format = false;
    while (at + 8 <= file_size) {
        unsigned char chunk[8];
        std::fseek(f->file, static_cast<long>(at), SEEK_SET);
        if (std::fread(chunk, 1, 8, f->file) != 8) return false;
        const int64_t size = le32(chunk + 4);
        const int64_t body = at + 8;
        if (!std::memcmp(chunk, "fmt ", 4)) {
            unsigned char fmt[40] = {};
            const size_t want = size < 40 ? static_cast<size_t>(size) : 40;
            if (size < 16 || std::fread(fmt, 1, want, f->file) != want) return false;
            int tag = le16(fmt);
            if (tag == kFormatExtensible && size >= 26) tag = le16(fmt + 24);
            f->channels = le16(fmt + 2);
            info->samplerate = static_cast<int>(le32(fmt + 4));
            const int bits = le16(fmt + 14);
            f->bytes_per_sample = (bits + 7) / 8;
            f->is_float = tag == kFormatFloat;
            const bool pcm = tag == kFormatPcm && f->bytes_per_sample >= 1 && f->bytes_per_sample <= 4;
            if (!(pcm || (f->is_float && bits == 32)) || f->channels <= 0 || info->samplerate <= 0)
                return false;
            // The reader converts whole frames through its buffer: a frame wider than that
            // (thousands of channels) could never be read, and reading would make no progress.
            if (f->channels * f->bytes_per_sample > static_cast<int>(sizeof f->buffer)) return false;
            have_format = true;
        } else if (!std::memcmp(chunk, "data", 4)) {
            if (!have_format) return false;
            const int64_t available = file_size - body;
            const int64_t bytes = size < available ? size : available;
            f->data_start = static_cast<long>(body);
            f->frames = bytes / (f->channels * f->bytes_per_sample);
            info->frames = f->frames;
            info->channels = f->channels;
            info->format = SF_FORMAT_WAV;
            info->sections = 1;
            info->seekable = 1;
            return std::fseek(f->file, f->data_start, SEEK_SET) == 0;
        }
        at = body + size + (size & 1);
    }
    return false;
}

}  // namespace

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info) {
    if (!path || !info || mode != SFM_READ) return nullptr;
    auto f = std::make_unique<SNDFILE_tag>();
    f->file = std::fopen(path, "rb");
    if (!f->file) return nullptr;
    *info = SF_INFO{};
    if (!read_header(f.get(), info)) {
        std::fclose(f->file);
        return nullptr;
    }
    return f.release();
}

int sf_close(SNDFILE* f) {
    if (!f) return 0;
    std::fclose(f->file);
    delete f;
    return 0;
}

sf_count_t sf_readf_float(SNDFILE* f, float* out, sf_count_t frames) {
    if (!f || !out || frames <= 0) return 0;
    const int frame_bytes = f->channels * f->bytes_per_sample;
    const sf_count_t per_read = static_cast<sf_count_t>(sizeof f->buffer) / frame_bytes;
    sf_count_t done = 0;
    while (done < frames && f->position < f->frames) {
        sf_count_t n = frames - done;
        if (n > per_read) n = per_read;
        if (n > f->frames - f->position) n = f->frames - f->position;
        const size_t got =
            std::fread(f->buffer, static_cast<size_t>(frame_bytes), static_cast<size_t>(n), f->file);
        for (size_t i = 0; i < got * static_cast<size_t>(f->channels); ++i)
            out[done * f->channels + static_cast<sf_count_t>(i)] =
                sample_at(*f, f->buffer + i * static_cast<size_t>(f->bytes_per_sample));
        done += static_cast<sf_count_t>(got);
        f->position += static_cast<sf_count_t>(got);
        if (got < static_cast<size_t>(n)) break;
    }
    return done;
}

sf_count_t sf_seek(SNDFILE* f, sf_count_t frames, int whence) {
    if (!f) return -1;
    const sf_count_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? f->frames : 0;
    const sf_count_t to = base + frames;
    if (to < 0 || to > f->frames) return -1;
    const long offset = f->data_start + static_cast<long>(to * f->channels * f->bytes_per_sample);
    if (std::fseek(f->file, offset, SEEK_SET) != 0) return -1;
    f->position = to;
    return to;
}

const char* sf_strerror(SNDFILE* f) { return f ? "No error." : "Not a WAV file this build can read."; }
