// The MCI `sequencer` device: a Standard MIDI File played by FluidSynth into the layer's
// mixer, timed by the samples it renders (so a headless run hears exactly its virtual
// time). FluidSynth, one synthesiser and one General MIDI SoundFont are loaded when a
// sequencer first opens, then kept; as with the Windows MIDI mapper only one can be open.
// Called by the command-string interpreter (command_string.cpp) on the game's thread.
#pragma once
#include <mmsystem.h>

#include <cstdint>
#include <vector>

#include "audio/mixer.h"
#include "mci/smf.h"

struct _fluid_player_t;

namespace tublo::mci {

class Sequence final : public mixer::Source {
public:
    // Opens the device on the MIDI file `path` (null: the device alone, which cannot play).
    // MCIERR_FILE_NOT_FOUND, MCIERR_INVALID_FILE, MCIERR_SEQ_PORT_INUSE, MCIERR_HARDWARE (no
    // audio), MCIERR_SEQ_NOMIDIPRESENT (no SoundFont) or 0 with *out set.
    static MCIERROR open(const char* path, Sequence** out);
    // Stops the piece, silences the synthesiser and frees the device.
    static void close(Sequence* sequence);

    // Plays from `from_ms` (or on from where it stopped) to `to_ms` (or the end) in the
    // background. A play with a start position always starts the piece afresh from there.
    MCIERROR play(bool has_from, uint32_t from_ms, bool has_to, uint32_t to_ms);
    // Stops where it is; a later play without a position goes on from there.
    MCIERROR stop();
    // Moves to `ms` and stays stopped.
    MCIERROR seek(uint32_t ms);

    bool has_file() const { return !file_.empty(); }
    bool playing();
    uint32_t length_ms() const { return timing_.length_ms(); }
    uint32_t position_ms();

    void mix(float* stereo, int frames) override;

private:
    Sequence() = default;
    ~Sequence();
    void restart_locked(uint32_t from_ms);  // with the mixer lock held
    void halt_locked(uint32_t tail_frames);
    uint32_t position_locked() const;

    std::vector<uint8_t> file_;
    MidiTiming timing_;
    _fluid_player_t* player_ = nullptr;

    // Shared with the mixer, under its lock.
    bool playing_ = false;
    bool restart_pending_ = true;  // the next play builds a fresh player at start_ms_
    uint32_t start_ms_ = 0;        // where the current run started
    uint64_t played_frames_ = 0;   // rendered since then
    uint32_t to_ms_ = 0;
    uint32_t tail_frames_ = 0;  // rendering goes on this long after a stop, for releases
    float scratch_[512];
};

}  // namespace tublo::mci
