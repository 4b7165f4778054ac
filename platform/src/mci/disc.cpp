// Reading the virtual disc: the folder's track files, their lengths from libsndfile's
// headers, and a streaming decoder that resamples to 44.1 kHz as it reads, so a long track
// never needs its whole source in memory as floats.
#include "mci/disc.h"

#include <dirent.h>
#include <sndfile.h>
#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <cctype>
#include <cstdlib>
#include <cmath>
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

uint64_t header_frames(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return 0;
    sf_close(f);
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames <= 0) return 0;
    const uint64_t rate = static_cast<uint64_t>(info.samplerate);
    return (static_cast<uint64_t>(info.frames) * kRate + rate / 2) / rate;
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

std::vector<int16_t> decode_track(const std::string& path, uint64_t frames) {
    std::vector<int16_t> out(frames * 2, 0);
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return out;
    const int channels = info.channels;
    const uint64_t rate = info.samplerate > 0 ? static_cast<uint64_t>(info.samplerate) : 0;
    if (channels <= 0 || rate == 0) {
        sf_close(f);
        return out;
    }

    // The source is read frame by frame out of a block; only the last two frames read are
    // kept, which is all linear interpolation needs as the output position only advances.
    std::vector<float> block(4096 * static_cast<size_t>(channels));
    sf_count_t in_block = 0, used = 0;
    uint64_t have = 0;  // source frames read so far
    float prev[2] = {0, 0}, last[2] = {0, 0};
    auto read_frame = [&]() {
        if (used == in_block) {
            in_block = sf_readf_float(f, block.data(), 4096);
            used = 0;
            if (in_block <= 0) {
                in_block = 0;
                return false;
            }
        }
        const float* s = &block[static_cast<size_t>(used++) * static_cast<size_t>(channels)];
        prev[0] = last[0];
        prev[1] = last[1];
        last[0] = s[0];
        last[1] = channels >= 2 ? s[1] : s[0];
        ++have;
        return true;
    };

    bool more = true;
    for (uint64_t k = 0; k < frames; ++k) {
        const uint64_t pos = k * rate;
        const uint64_t i = pos / kRate;
        while (more && have < i + 2) more = read_frame();
        if (i >= have) break;  // the file is shorter than its header said: silence
        const float* x0 = i + 1 < have ? prev : last;
        const float* x1 = last;
        const float t = static_cast<float>(pos % kRate) / static_cast<float>(kRate);
        out[2 * k] = to_sample(x0[0] + (x1[0] - x0[0]) * t);
        out[2 * k + 1] = to_sample(x0[1] + (x1[1] - x0[1]) * t);
    }
    sf_close(f);
    return out;
}

}  // namespace tublo::mci
