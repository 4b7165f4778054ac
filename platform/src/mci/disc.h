// The virtual audio CD: the folder `cdaudio/` (found as the game's files are) holds the disc as
// track01.*, track02.* ... (WAV, FLAC, Ogg Vorbis: whatever libsndfile reads), numbered from 1
// up to the first missing number. A file at a rate outside 1 kHz..384 kHz, or longer than a
// day, counts as an unreadable track (length 0). Used by the CD drive (drive.cpp), on the
// game's thread and where it decodes.

// The disc has no lead-in: track 1 starts at 00:00:00. Lengths come from the file headers
// (cached per file while it is unchanged); tracks are read as they play, a piece at a time,
// to 44.1 kHz 16-bit stereo.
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

// One track read as exactly `frames` 44.1 kHz stereo frames, resampled by linear
// interpolation as its source frames come in small blocks, so memory stays the same
// whatever the file holds or declares. Output frame k is the same whether the track is
// read from its start or opened at k. Silence wherever the file falls short or cannot be
// read. Used by one thread at a time.
class TrackReader {
public:
    TrackReader() = default;
    ~TrackReader() { close(); }
    TrackReader(const TrackReader&) = delete;
    TrackReader& operator=(const TrackReader&) = delete;

    // Opens the file to read from output frame `offset` (< frames) on.
    void open(const std::string& path, uint64_t frames, uint64_t offset);
    void close();
    // Output frames still to come before the track's end.
    uint64_t left() const { return frames_ - next_; }
    // The next `count` (<= left()) frames, interleaved stereo.
    void read(int16_t* out, uint64_t count);

private:
    bool read_frame();

    void* sound_ = nullptr;  // the open SNDFILE (opaque here: the header needs no libsndfile)
    int channels_ = 0;
    uint64_t rate_ = 0;
    uint64_t frames_ = 0;  // the track's length in output frames
    uint64_t next_ = 0;    // the next output frame
    // Source frames are taken one by one out of a block; only the last two are kept, all
    // linear interpolation needs as the output position only advances.
    std::vector<float> block_;
    size_t block_frames_ = 0, in_block_ = 0, used_ = 0;
    uint64_t have_ = 0;  // source frames taken so far (counting from the file's start)
    float prev_[2] = {0, 0}, last_[2] = {0, 0};
};

}  // namespace tublo::mci
