// The CD drive's playback: a mixer source reading a ring of decoded pieces, and the side
// that fills the ring from the track files, crossing from track to track inside a piece so
// a play runs on seamlessly to the end of its range. The mixer never allocates or frees;
// without threads its pull does the decoding, opening track files as it goes.
// The drive lives for the whole run.
#include "mci/drive.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "files/resolve.h"
#include "host.h"

#if defined(__EMSCRIPTEN__) && !defined(TUBLO_NO_THREADS)
#define TUBLO_NO_THREADS 1
#endif
#ifndef TUBLO_NO_THREADS
#include <thread>
#endif

namespace tublo::mci {
namespace {

#ifndef TUBLO_NO_THREADS
// How long a mixer pulled off the clock (the headless host) waits for the decoder before
// it gives the play up. Pieces take milliseconds; only a disc that stops answering makes
// the wait run out. A real-time output never waits.
[[maybe_unused]] constexpr std::chrono::seconds kPatience(2);  // unused without threads
#endif

// Made on first use, never destroyed: the audio and decoder threads use it to the end.
Drive* g_drive = nullptr;

}  // namespace

Drive& Drive::get() {
    if (!g_drive) g_drive = new Drive;
    return *g_drive;
}

void Drive::stop_if_made() {
    if (g_drive) g_drive->stop();
}

Drive::Drive() : plan_(std::make_shared<const Disc>()) {
#ifndef TUBLO_NO_THREADS
    std::thread([this] { decoder_loop(); }).detach();
#endif
}

uint64_t Drive::post(uint64_t from, uint64_t to) {
    uint64_t number;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        number = wanted_.play + 1;
        wanted_ = Request{number, from, to, plan_};
    }
    work_.notify_one();
#ifdef TUBLO_NO_THREADS
    if (from >= to) decode_piece();  // nothing to play: let go of the track file now
#endif
    return number;
}

bool Drive::decode_piece() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wanted_.play != stream_.play) {
        Request fresh = wanted_;
        lock.unlock();
        reader_.close();
        reading_ = 0;
        stream_ = std::move(fresh);  // the disc of the old request may be freed here, unlocked
        next_ = stream_.from;
        lock.lock();
        if (wanted_.play != stream_.play) return true;  // already a newer one: take that up next
    }
    if (next_ >= stream_.to || written_ - read_ >= kPieces) return false;
    Piece& piece = ring_[written_ % kPieces];
    lock.unlock();
    if (auto hold = before_piece.load()) hold();

    const uint64_t n = std::min<uint64_t>(kPieceFrames, stream_.to - next_);
    piece.play = stream_.play;
    piece.start = next_;
    piece.frames = static_cast<uint32_t>(n);
    const Disc& disc = *stream_.disc;
    for (uint64_t done = 0; done < n;) {
        if (reading_ == 0 || reader_.left() == 0) {
            reading_ = disc.track_at(next_);  // zero-length tracks are passed over
            if (reading_ == 0) {              // past the disc's end: cannot be asked for
                std::fill(piece.pcm + 2 * done, piece.pcm + 2 * n, int16_t{0});
                next_ += n - done;
                break;
            }
            const TrackFile& t = disc.tracks[static_cast<size_t>(reading_) - 1];
            reader_.open(t.path, t.frames, next_ - t.start);
        }
        const uint64_t m = std::min(n - done, reader_.left());
        reader_.read(piece.pcm + 2 * done, m);
        done += m;
        next_ += m;
    }
    if (next_ >= stream_.to) {
        reader_.close();
        reading_ = 0;
    }

    lock.lock();
    ++written_;
    lock.unlock();
    ready_.notify_all();
    return true;
}

#ifndef TUBLO_NO_THREADS
void Drive::decoder_loop() {
    for (;;) {
        if (decode_piece()) continue;
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [this] {
            return wanted_.play != stream_.play || (next_ < stream_.to && written_ - read_ < kPieces);
        });
    }
}
#endif

DriveContents Drive::refresh() {
    Disc fresh;
    // The disc is the folder "cdaudio" wherever the game's files are found, in any case.
    const std::optional<std::string> folder = files::resolve_existing("cdaudio", files::Entry::kFolder);
    contents_ = folder ? scan_disc(folder->c_str(), disc_, &fresh) : DriveContents::kNoDrive;
    if (!fresh.same_as(disc_)) {
        {
            mixer::Lock lock;
            playing_ = false;  // the disc went out of the drive
            position_ = 0;
        }
        auto plan = std::make_shared<const Disc>(fresh);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            plan_.swap(plan);
        }
        post(0, 0);
    }
    disc_ = std::move(fresh);
    if (holds_audio_ && !playing()) {
        mixer::release();
        holds_audio_ = false;
    }
    return contents_;
}

MCIERROR Drive::play(uint64_t from, uint64_t to) {
    const int track = from < to ? disc_.track_at(from) : 0;
    if (track == 0) {  // an empty range: the drive moves there and stays stopped
        post(from, from);
        mixer::Lock lock;
        playing_ = false;
        position_ = from;
        return 0;
    }
    if (!holds_audio_) {
        if (!mixer::acquire()) return MCIERR_HARDWARE;
        holds_audio_ = true;
    }
    if (!registered_) {
        mixer::add_source(this);
        registered_ = true;
    }
    // The request goes out before the mixer hears of the play, so the mixer never waits
    // for pieces nobody was asked for.
    const uint64_t number = post(from, to);
    mixer::Lock lock;
    playing_ = true;
    position_ = from;
    end_ = to;
    play_ = number;
    return 0;
}

void Drive::stop() {
    {
        mixer::Lock lock;
        playing_ = false;
    }
    post(0, 0);
    if (holds_audio_) {
        mixer::release();
        holds_audio_ = false;
    }
}

bool Drive::playing() {
    mixer::Lock lock;
    return playing_;
}

uint64_t Drive::position() {
    mixer::Lock lock;
    return position_;
}

Drive::Piece* Drive::take_piece() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        for (; read_ < written_; ++read_) {
            Piece& p = ring_[read_ % kPieces];
            if (p.play > play_) return nullptr;  // a newer play is being started: wait for it
            if (p.play == play_ && p.start == position_) {
                offset_ = 0;
                return &p;
            }
        }
        work_.notify_one();  // whatever was dropped is room for the decoder
        if (wanted_.play != play_) return nullptr;
#ifdef TUBLO_NO_THREADS
        lock.unlock();
        const bool made = decode_piece();
        lock.lock();
        if (!made) break;
#else
        // Normally decoded long ago; missing only right after a play starts or if decoding
        // is slower than playing. The audio thread holds the audio lock, which the game's
        // thread needs for every sound call: it never waits. This pull stays silent from
        // here on and the play resumes at the same position once the piece is in (the
        // music comes late, nothing of it is skipped).
        if (!host::audio_pull_may_wait()) return nullptr;
        if (!ready_.wait_for(lock, kPatience, [this] { return read_ < written_ || wanted_.play != play_; }))
            break;
#endif
    }
    playing_ = false;  // the decoder has nothing more for this play
    return nullptr;
}

void Drive::release_piece() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++read_;
    }
    work_.notify_one();
    piece_ = nullptr;
}

void Drive::mix(float* stereo, int frames) {
    while (frames > 0 && playing_) {
        if (position_ >= end_) {
            playing_ = false;
            break;
        }
        if (piece_ && (piece_->play != play_ || piece_->start + offset_ != position_)) release_piece();
        if (!piece_ && !(piece_ = take_piece())) break;
        uint64_t n = static_cast<uint64_t>(frames);
        n = std::min(n, static_cast<uint64_t>(piece_->frames - offset_));
        n = std::min(n, end_ - position_);
        const int16_t* s = &piece_->pcm[2 * offset_];
        for (uint64_t i = 0; i < 2 * n; ++i) stereo[i] += s[i];
        position_ += n;
        offset_ += static_cast<uint32_t>(n);
        stereo += 2 * n;
        frames -= static_cast<int>(n);
        if (offset_ == piece_->frames) release_piece();
    }
}

}  // namespace tublo::mci
