// Reading the virtual disc: the folder's track files, their lengths from libsndfile's
// headers, and a streaming reader that resamples to 44.1 kHz as it reads, a block of
// source frames at a time, so neither the source nor the output of a track is ever held
// whole.
#include "mci/disc.h"

#include <dirent.h>
#include <sndfile.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace tublo::mci {
namespace {

constexpr uint64_t kRate = 44100;

// "trackNN.<anything>", any case: the track number, or 0.
int track_number(const char* name) {
    if (strncasecmp(name, "track", 5) != 0) return 0;
    const char* d = name + 5;
    if (!std::isdigit(static_cast<unsigned char>(d[0])) || !std::isdigit(static_cast<unsigned char>(d[1])) ||
        d[2] != '.' || d[3] == '\0')
        return 0;
    return (d[0] - '0') * 10 + (d[1] - '0');
}

// Source frames read per block, whatever the channel count (a frame of very many channels
// is a block of its own).
constexpr size_t kBlockSamples = 4096;

// A rate no recording has, such as 1 Hz, would stretch a few bytes into hours of output;
// such a file is not a track.
bool usable_rate(int rate) { return rate >= 1000 && rate <= 384000; }

// A header claiming more than a day of sound is broken, not a track (libsndfile also says
// the largest count for a stream of unknown length); the bound keeps disc positions far
// from overflowing.
constexpr uint64_t kMaxTrackFrames = kRate * 60 * 60 * 24;

uint64_t header_frames(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return 0;
    sf_close(f);
    if (!usable_rate(info.samplerate) || info.channels <= 0 || info.frames <= 0) return 0;
    const uint64_t rate = static_cast<uint64_t>(info.samplerate);
    const uint64_t source = static_cast<uint64_t>(info.frames);
    if (source > kMaxTrackFrames * rate / kRate) return 0;
    return (source * kRate + rate / 2) / rate;
}

inline int16_t to_sample(float v) {
    const long s = std::lrint(v * 32768.0f);
    return static_cast<int16_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

}  // namespace

bool Disc::same_as(const Disc& other) const {
    if (tracks.size() != other.tracks.size()) return false;
    for (size_t i = 0; i < tracks.size(); ++i)
        if (!tracks[i].same_file(other.tracks[i])) return false;
    return true;
}

int Disc::track_at(uint64_t position) const {
    for (size_t i = 0; i < tracks.size(); ++i)
        if (position < tracks[i].start + tracks[i].frames) return static_cast<int>(i) + 1;
    return 0;
}

int Disc::next_after(int track) const {
    const TrackFile& t = tracks[static_cast<size_t>(track) - 1];
    return track_at(t.start + t.frames);
}

DriveContents scan_disc(const char* folder_name, const Disc& previous, Disc* disc) {
    *disc = Disc();
    char absolute[PATH_MAX];
    if (!realpath(folder_name, absolute)) return DriveContents::kNoDrive;
    const std::string folder = absolute;
    DIR* dir = opendir(absolute);
    if (!dir) return DriveContents::kNoDrive;
    std::map<int, std::string> names;  // per number the first name in sort order
    while (const dirent* e = readdir(dir)) {
        const int n = track_number(e->d_name);
        if (n == 0) continue;
        auto it = names.find(n);
        if (it == names.end() || it->second > e->d_name) names[n] = e->d_name;
    }
    closedir(dir);

    for (int n = 1;; ++n) {
        auto it = names.find(n);
        if (it == names.end()) break;
        TrackFile t;
        t.path = folder + "/" + it->second;
        struct stat st;
        if (stat(t.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) break;
        t.bytes = static_cast<uint64_t>(st.st_size);
        t.inode = static_cast<uint64_t>(st.st_ino);
        t.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        const size_t i = disc->tracks.size();
        const bool unchanged = i < previous.tracks.size() && previous.tracks[i].same_file(t);
        t.frames = unchanged ? previous.tracks[i].frames : header_frames(t.path);
        t.start = disc->length;
        disc->length += t.frames;
        disc->tracks.push_back(t);
    }
    return disc->tracks.empty() ? DriveContents::kNoDisc : DriveContents::kDisc;
}

void TrackReader::open(const std::string& path, uint64_t frames, uint64_t offset) {
    close();
    frames_ = frames;
    next_ = offset < frames ? offset : frames;
    have_ = 0;
    prev_[0] = prev_[1] = last_[0] = last_[1] = 0;
    in_block_ = used_ = 0;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return;
    if (!usable_rate(info.samplerate) || info.channels <= 0) {
        sf_close(f);
        return;  // silence
    }
    sound_ = f;
    channels_ = info.channels;
    rate_ = static_cast<uint64_t>(info.samplerate);
    const size_t channels = static_cast<size_t>(channels_);
    block_frames_ = channels < kBlockSamples ? kBlockSamples / channels : 1;
    block_.resize(block_frames_ * channels);
    // Straight to the first source frame output frame `next_` needs. Should the file not
    // seek there (it is shorter than its header said, or cannot seek), it is read through
    // from its start instead, which finds the same frames or runs out into silence.
    const uint64_t first = next_ * rate_ / kRate;
    if (first > 0 && sf_seek(f, static_cast<sf_count_t>(first), SEEK_SET) == static_cast<sf_count_t>(first))
        have_ = first;
    else if (first > 0)
        sf_seek(f, 0, SEEK_SET);
}

void TrackReader::close() {
    if (sound_) sf_close(static_cast<SNDFILE*>(sound_));
    sound_ = nullptr;
}

bool TrackReader::read_frame() {
    if (used_ == in_block_) {
        const sf_count_t got = sf_readf_float(static_cast<SNDFILE*>(sound_), block_.data(),
                                              static_cast<sf_count_t>(block_frames_));
        used_ = 0;
        in_block_ = got > 0 ? static_cast<size_t>(got) : 0;
        if (in_block_ == 0) return false;
    }
    const float* s = &block_[used_++ * static_cast<size_t>(channels_)];
    prev_[0] = last_[0];
    prev_[1] = last_[1];
    last_[0] = s[0];
    last_[1] = channels_ >= 2 ? s[1] : s[0];
    ++have_;
    return true;
}

void TrackReader::read(int16_t* out, uint64_t count) {
    if (count > left()) count = left();
    uint64_t k = 0;
    for (; sound_ && k < count; ++k) {
        const uint64_t pos = (next_ + k) * rate_;
        const uint64_t i = pos / kRate;
        while (have_ < i + 2 && read_frame()) {
        }
        if (i >= have_) {  // the file is shorter than its header said: silence from here on
            close();
            break;
        }
        const float* x0 = i + 1 < have_ ? prev_ : last_;
        const float* x1 = last_;
        const float t = static_cast<float>(pos % kRate) / static_cast<float>(kRate);
        out[2 * k] = to_sample(x0[0] + (x1[0] - x0[0]) * t);
        out[2 * k + 1] = to_sample(x0[1] + (x1[1] - x0[1]) * t);
    }
    std::fill(out + 2 * k, out + 2 * count, int16_t{0});
    next_ += count;
}

}  // namespace tublo::mci
