// The CD drive: one per run, holding the disc and playing it into the mixer in the
// background, independent of any open MCI device (it plays on after the device is closed,
// up to the end of its range or a stop). Called by the cdaudio device (cdaudio.cpp) on the
// game's thread; a play returns at once, and memory is the same whatever the tracks hold.

// A play is decoded a piece at a time into a small fixed ring, a fraction of a second ahead
// of the mixer, by the drive's own thread; built with TUBLO_NO_THREADS (the browser, which
// has one thread) the mixer's pull decodes each piece as it needs it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mmsystem.h>
#include <mutex>

#include "audio/mixer.h"
#include "mci/disc.h"

namespace tublo::mci {

class Drive final : public mixer::Source {
public:
    static Drive& get();
    // Stops the drive if one was made; never makes one (the layer's reset).
    static void stop_if_made();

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

    // For tests: called on the decoding side before it fills each piece, unlocked; it may
    // block to hold the decoder back. Null normally.
    static inline std::atomic<void (*)()> before_piece{nullptr};

private:
    static constexpr uint32_t kPieceFrames = 4096;  // about 93 ms
    static constexpr uint64_t kPieces = 4;

    // Consecutive frames of one play, from disc position `start` on.
    struct Piece {
        uint64_t play = 0;  // the number of the play it belongs to
        uint64_t start = 0;
        uint32_t frames = 0;
        int16_t pcm[2 * kPieceFrames];
    };

    // Disc frames [from, to) of play number `play`, off `disc`; an empty range asks for
    // nothing (the decoder lets go of its file).
    struct Request {
        uint64_t play = 0;
        uint64_t from = 0;
        uint64_t to = 0;
        std::shared_ptr<const Disc> disc;
    };

    Drive();
    uint64_t post(uint64_t from, uint64_t to);  // game's thread: a new request, its number
    // The decoding side (the drive's thread, or the mixer's pull without threads), mutex_
    // not held: takes up the newest request and fills the next free piece of the ring.
    // False when there is nothing to decode.
    bool decode_piece();
    void decoder_loop();
    // The mixer's side, with the mixer lock held: the piece holding `position_` of play
    // `play_`, dropping pieces left from earlier plays; null when none comes.
    Piece* take_piece();
    void release_piece();  // the mixer is done with ring_[read_ % kPieces]

    // Game's thread only.
    Disc disc_;
    DriveContents contents_ = DriveContents::kNoDrive;
    bool holds_audio_ = false;
    bool registered_ = false;

    // Shared with the mixer, under the mixer lock.
    bool playing_ = false;
    uint64_t position_ = 0;
    uint64_t end_ = 0;
    uint64_t play_ = 0;       // the play being mixed
    Piece* piece_ = nullptr;  // the piece being mixed: ring_[read_ % kPieces]
    uint32_t offset_ = 0;     // frames of it already mixed

    // Shared between the game's thread, the mixer and the decoding side, under mutex_
    // (taken inside the mixer lock, never the other way round). A piece between read_ and
    // written_ belongs to the mixer, any other one to the decoding side, which fills it
    // without the lock.
    std::mutex mutex_;
    std::condition_variable work_;   // a request or a free piece for the decoder
    std::condition_variable ready_;  // a piece for the mixer
    Request wanted_;
    std::shared_ptr<const Disc> plan_;  // the disc as the game's thread last read it
    uint64_t written_ = 0;              // pieces filled so far
    uint64_t read_ = 0;                 // pieces the mixer has done with
    Piece ring_[kPieces];

    // The decoding side only.
    Request stream_;     // the request being decoded
    uint64_t next_ = 0;  // the disc position of the next frame to decode
    int reading_ = 0;    // the track `reader_` has open, 0 for none
    TrackReader reader_;
};

}  // namespace tublo::mci
