// The part of libsndfile's reading API the CD drive uses, for the browser build, where
// the real library is not built: sndfile_wav.cpp reads RIFF WAVE files (PCM 8/16/24/32-bit
// and 32-bit float, any rate and channel count) and nothing else, so on the web the
// virtual disc's tracks are WAV files.
#pragma once
#include <cstdint>
#include <cstdio>

typedef int64_t sf_count_t;

struct SF_INFO {
    sf_count_t frames;
    int samplerate;
    int channels;
    int format;
    int sections;
    int seekable;
};

typedef struct SNDFILE_tag SNDFILE;

enum { SFM_READ = 0x10 };
enum { SF_FORMAT_WAV = 0x010000 };

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info);
int sf_close(SNDFILE* file);
// Frames of interleaved samples scaled to -1..1; fewer (0 at the end) when the data runs out.
sf_count_t sf_readf_float(SNDFILE* file, float* out, sf_count_t frames);
// Moves to frame `frames` (SEEK_SET), or relative to now or the end; the new frame or -1.
sf_count_t sf_seek(SNDFILE* file, sf_count_t frames, int whence);
const char* sf_strerror(SNDFILE* file);
