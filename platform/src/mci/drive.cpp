// The CD drive's playback: a mixer source reading the decoded current track, and the
// decoder thread that prepares the next one. The mixer never allocates or frees: finished
// tracks are handed to the decoder thread to free. The drive lives for the whole run.
#include "mci/drive.h"

#include <chrono>
#include <optional>
#include <string>

#include "files/resolve.h"

namespace tublo::mci {

Drive& Drive::get() {
    static Drive* drive = new Drive;  // never destroyed: the audio and decoder threads use it to the end
    return *drive;
}

Drive::Drive() {
    retired_.reserve(8);
    std::thread([this] { decoder_loop(); }).detach();
}

Drive::Decoded* Drive::decode(const TrackFile& file, int track, int next, unsigned serial) {
    auto* d = new Decoded;
    d->disc = serial;
    d->track = track;
    d->start = file.start;
    d->frames = file.frames;
    d->next = next;
    try {
        d->pcm = decode_track(file.path, file.frames);
    } catch (const std::bad_alloc&) {
        d->pcm.clear();  // plays as silence of the track's length
    }
    return d;
}

void Drive::retire(Decoded* d) {
    if (!d) return;
    // Capacity is reserved and the decoder thread empties the list at once; should it ever
    // be full, the track is left allocated rather than freed on the audio thread.
    if (retired_.size() < retired_.capacity()) retired_.push_back(d);
    work_.notify_one();
}

void Drive::request(int track) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted_ = track;
    }
    work_.notify_one();
}

void Drive::decoder_loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<Decoded*> dead;
    dead.reserve(8);
    for (;;) {
        work_.wait(lock, [this] { return wanted_ != 0 || !retired_.empty(); });
        dead.swap(retired_);
        const int track = wanted_;
        wanted_ = 0;
        const unsigned serial = serial_;
        const bool have = ready_ && ready_->disc == serial && ready_->track == track;
        TrackFile file;
        int next = 0;
        if (track && !have && track <= plan_.count()) {
            file = plan_.tracks[static_cast<size_t>(track) - 1];
            next = plan_.next_after(track);
        }
        lock.unlock();
        for (Decoded* d : dead) delete d;
        dead.clear();
        Decoded* made = file.path.empty() ? nullptr : decode(file, track, next, serial);
        lock.lock();
        if (!made) continue;
        if (serial != serial_) {
            retired_.push_back(made);  // the disc changed meanwhile
            continue;
        }
        if (ready_) retired_.push_back(ready_);
        ready_ = made;
        done_.notify_all();
    }
}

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
        std::lock_guard<std::mutex> lock(mutex_);
        plan_ = fresh;
        ++serial_;
        wanted_ = 0;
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
    unsigned serial;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        serial = serial_;
    }
    auto start = [&](Decoded* d) {  // with the mixer lock held
        playing_ = true;
        position_ = from;
        end_ = to;
        return d->next;
    };
    int next = 0;
    bool started = false;
    {
        mixer::Lock lock;
        if (current_ && current_->disc == serial && current_->track == track) {  // already decoded
            next = start(current_);
            started = true;
        }
    }
    if (!started) {
        Decoded* d = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (ready_ && ready_->disc == serial && ready_->track == track) std::swap(d, ready_);
        }
        if (!d)
            d = decode(disc_.tracks[static_cast<size_t>(track) - 1], track, disc_.next_after(track), serial);
        Decoded* old;
        {
            mixer::Lock lock;
            old = current_;
            current_ = d;
            next = start(d);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        retire(old);
    }
    if (next && disc_.tracks[static_cast<size_t>(next) - 1].start < to) request(next);
    return 0;
}

void Drive::stop() {
    {
        mixer::Lock lock;
        playing_ = false;
    }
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

bool Drive::advance_locked() {
    const int need = current_->next;
    if (need == 0) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    const unsigned serial = current_->disc;
    // Normally decoded long ago; waiting here happens only if decoding is slower than playing.
    const bool arrived = done_.wait_for(lock, std::chrono::seconds(10), [&] {
        return ready_ && ready_->disc == serial && ready_->track == need;
    });
    if (!arrived) return false;
    retire(current_);
    current_ = ready_;
    ready_ = nullptr;
    if (current_->next) {
        wanted_ = current_->next;
        work_.notify_one();
    }
    return true;
}

void Drive::mix(float* stereo, int frames) {
    while (frames > 0 && playing_) {
        if (position_ >= end_ || !current_ || position_ < current_->start) {
            playing_ = false;
            break;
        }
        const uint64_t track_end = current_->start + current_->frames;
        if (position_ >= track_end) {
            if (!advance_locked()) playing_ = false;
            continue;
        }
        uint64_t n = static_cast<uint64_t>(frames);
        if (track_end - position_ < n) n = track_end - position_;
        if (end_ - position_ < n) n = end_ - position_;
        if (!current_->pcm.empty()) {
            const int16_t* s = &current_->pcm[(position_ - current_->start) * 2];
            for (uint64_t i = 0; i < 2 * n; ++i) stereo[i] += s[i];
        }
        position_ += n;
        stereo += 2 * n;
        frames -= static_cast<int>(n);
    }
}

}  // namespace tublo::mci
