// The CD drive: one per run, holding the disc and playing it into the mixer in the
// background, independent of any open MCI device (it plays on after the device is closed,
// up to the end of its range or a stop). The track that starts a play is decoded on the
// caller's thread; each following one is decoded ahead by the drive's own thread, and the
// mixer waits for it at the track boundary only if that decoding has not finished yet.
// Called by the cdaudio device (cdaudio.cpp) on the game's thread.
#pragma once
#include <condition_variable>
#include <mmsystem.h>
#include <mutex>
#include <thread>

#include "dsound/mixer.h"
#include "mci/disc.h"

namespace tublo::mci {

class Drive final : public mixer::Source {
public:
    static Drive& get();

    // Looks at the folder again, as a drive notices a disc being changed: a different
    // disc stops what was playing. Also lets go of the audio output after a play ended.
    DriveContents refresh();
    const Disc& disc() const { return disc_; }

    // Plays the disc from `from` up to `to` (sample frames, to <= disc length). 0, or
    // MCIERR_HARDWARE when there is no audio output.
    MCIERROR play(uint64_t from, uint64_t to);
    void stop();
    bool playing();
    uint64_t position();

    void mix(float* stereo, int frames) override;

private:
    struct Decoded {
        unsigned disc = 0;  // which disc (serial) it came from
        int track = 0;
        uint64_t start = 0;
        uint64_t frames = 0;
        int next = 0;  // the track that follows it on the disc, 0 after the last one
        std::vector<int16_t> pcm;
    };

    Drive();
    // Decodes track number `track` described by `file`; on any thread, no lock held.
    static Decoded* decode(const TrackFile& file, int track, int next, unsigned serial);
    void request(int track);  // asks the decoder thread for a track; mutex_ not held
    void decoder_loop();
    bool advance_locked();    // the mixer moves on to current_->next
    void retire(Decoded* d);  // mutex_ held

    // Game's thread only.
    Disc disc_;
    DriveContents contents_ = DriveContents::kNoDrive;
    bool holds_audio_ = false;
    bool registered_ = false;

    // Shared with the mixer, under the mixer lock.
    bool playing_ = false;
    uint64_t position_ = 0;
    uint64_t end_ = 0;
    Decoded* current_ = nullptr;

    // Shared with the decoder thread, under mutex_ (taken inside the mixer lock, never the
    // other way round).
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    Disc plan_;            // the disc the decoder reads from
    unsigned serial_ = 1;  // changes with the disc
    int wanted_ = 0;       // requested track, 0 when none is pending
    Decoded* ready_ = nullptr;
    std::vector<Decoded*> retired_;  // freed by the decoder thread, never by the mixer
};

}  // namespace tublo::mci
