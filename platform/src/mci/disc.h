// The virtual audio CD: the folder `cdaudio/` (found as the game's files are) holds the disc as
// track01.*, track02.* ... (WAV, FLAC, Ogg Vorbis: whatever libsndfile reads). Tracks are
// numbered from 1 up to the first missing number; the disc has no lead-in, track 1 starts
// at 00:00:00. Lengths come from the file headers (cached per file while it is unchanged);
// decoding, to 44.1 kHz 16-bit stereo, happens only when a track is about to play.
// Used by the CD drive (drive.cpp), on the game's thread and on the drive's decoder thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tublo::mci {

constexpr uint32_t kSamplesPerCdFrame = 588;  // 44100 / 75 frames per second

struct TrackFile {
    std::string path;    // absolute: the same names in another folder are another disc
    uint64_t bytes = 0;  // size, inode and modification time tell a changed file
    uint64_t inode = 0;
    int64_t mtime_ns = 0;
    uint64_t frames = 0;  // length in 44.1 kHz sample frames; 0 when unreadable
    uint64_t start = 0;   // position on the disc

    bool same_file(const TrackFile& o) const {
        return path == o.path && bytes == o.bytes && inode == o.inode && mtime_ns == o.mtime_ns;
    }
};

enum class DriveContents { kNoDrive, kNoDisc, kDisc };

struct Disc {
    std::vector<TrackFile> tracks;  // tracks[0] is track 1
    uint64_t length = 0;

    int count() const { return static_cast<int>(tracks.size()); }
    // The same files, unchanged.
    bool same_as(const Disc& other) const;
    // The number of the track playing at `position` (zero-length tracks are never playing);
    // 0 at or after the end of the disc.
    int track_at(uint64_t position) const;
    // The track that plays after track `track` (1..count) ends, 0 after the last.
    int next_after(int track) const;
};

// Reads the folder. Lengths of files unchanged since `previous` are taken from it.
DriveContents scan_disc(const char* folder, const Disc& previous, Disc* disc);

// Decodes and resamples (linear interpolation) a track to exactly `frames` 44.1 kHz
// stereo frames, interleaved; silence wherever the file falls short or cannot be read.
std::vector<int16_t> decode_track(const std::string& path, uint64_t frames);

}  // namespace tublo::mci
