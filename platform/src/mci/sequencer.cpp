// The sequencer device over FluidSynth: no FluidSynth audio driver; the mixer calls
// fluid_synth_write_float and the player runs on the synthesiser's sample clock. Each play
// from a position builds a fresh player (so a finished, stopped or playing piece starts
// over the same way) and renders one frame at once, so the file is parsed here and not on
// the audio thread.
#include "mci/sequencer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <windows.h>

#include "files/resolve.h"
#include "host.h"
#include "mci/fluid_library.h"
#include "mci/paths.h"

namespace tublo::mci {
namespace {

constexpr uint32_t kStopTail = mixer::kOutputRate / 10;  // notes released by a stop fade this long
constexpr uint32_t kEndTail = 2 * mixer::kOutputRate;    // the last notes and the reverb ring out

Sequence* g_open = nullptr;  // the one open sequencer (the MIDI port)

void log_to_debug(int level, const char* message, void*) {
    if (level <= FLUID_ERR) {
        std::string line = "FluidSynth: ";
        line += message;
        line += '\n';                      // one line each on the debug output
        OutputDebugStringA(line.c_str());  // the host's debug output and the trace alike
    }
}

// The library once a sequencer has opened (only then is anything here called).
const FluidSynth& fl() { return *fluidsynth(); }

// The synthesiser with its SoundFont, made once per run; null while the library or a
// SoundFont does not load.
fluid_synth_t* shared_synth() {
    static fluid_synth_t* synth = nullptr;
    if (synth) return synth;
    if (!fluidsynth()) return nullptr;
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fl().fluid_set_log_function(level, log_to_debug, nullptr);
    const std::string path = find_soundfont();
    if (path.empty()) return nullptr;
    fluid_settings_t* settings = fl().new_fluid_settings();
    if (!settings) return nullptr;
    fl().fluid_settings_setnum(settings, "synth.sample-rate", mixer::kOutputRate);
    fl().fluid_settings_setstr(settings, "player.timing-source", "sample");
    fl().fluid_settings_setint(settings, "synth.lock-memory", 0);
    // The music peaks where the effects do, at half of full scale, so the two sound level and
    // a shot on top of the loudest note still stays under the clipping point.
    fl().fluid_settings_setnum(settings, "synth.gain", soundfont_gain(path));
    fluid_synth_t* made = fl().new_fluid_synth(settings);
    if (!made || fl().fluid_synth_sfload(made, path.c_str(), 1) == FLUID_FAILED) {
        if (made) fl().delete_fluid_synth(made);
        fl().delete_fluid_settings(settings);
        return nullptr;
    }
    synth = made;  // kept, with its settings, for the rest of the run
    return synth;
}

bool read_file(const char* path, std::vector<uint8_t>* out) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t block[16384];
    size_t n;
    bool ok = true;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
        if (out->size() + n > (64u << 20)) {  // no game's music is anywhere near this
            ok = false;
            break;
        }
        out->insert(out->end(), block, block + n);
    }
    std::fclose(f);
    return ok;
}

}  // namespace

MCIERROR Sequence::open(const char* path, Sequence** out) {
    *out = nullptr;
    Sequence* s = new Sequence;
    if (path) {
        const std::optional<std::string> found = files::resolve_existing(path, files::Entry::kFile);
        if (!found) {
            delete s;
            return MCIERR_FILE_NOT_FOUND;
        }
        if (!read_file(found->c_str(), &s->file_) || !s->timing_.parse(s->file_.data(), s->file_.size())) {
            delete s;
            return MCIERR_INVALID_FILE;
        }
    }
    MCIERROR error = 0;
    if (g_open) {
        error = MCIERR_SEQ_PORT_INUSE;
    } else if (!shared_synth()) {
        error = MCIERR_SEQ_NOMIDIPRESENT;
    } else if (!mixer::acquire()) {
        error = MCIERR_HARDWARE;
    }
    if (error) {
        delete s;
        return error;
    }
    g_open = s;
    mixer::add_source(s);
    *out = s;
    return 0;
}

void Sequence::close(Sequence* s) {
    if (!s) return;
    mixer::remove_source(s);
    {
        mixer::Lock lock;
        if (s->player_) fl().delete_fluid_player(s->player_);
        s->player_ = nullptr;
        fl().fluid_synth_system_reset(shared_synth());
    }
    mixer::release();
    g_open = nullptr;
    delete s;
}

Sequence::~Sequence() = default;

void Sequence::restart_locked(uint32_t from_ms) {
    fluid_synth_t* synth = shared_synth();
    if (player_) fl().delete_fluid_player(player_);
    fl().fluid_synth_system_reset(synth);  // silences hanging notes, resets programs and controllers
    player_ = fl().new_fluid_player(synth);
    if (player_) {
        fl().fluid_player_add_mem(player_, file_.data(), file_.size());
        fl().fluid_player_play(player_);
        float frame[2];
        fl().fluid_synth_write_float(synth, 1, frame, 0, 2, frame, 1, 2);  // loads the file here
        if (from_ms > 0) fl().fluid_player_seek(player_, static_cast<int>(timing_.tick_at(from_ms)));
    }
    start_ms_ = from_ms;
    played_frames_ = 0;
    restart_pending_ = false;
}

void Sequence::halt_locked(uint32_t tail_frames) {
    if (player_) fl().fluid_player_stop(player_);
    fl().fluid_synth_all_notes_off(shared_synth(), -1);
    start_ms_ = position_locked();
    played_frames_ = 0;
    playing_ = false;
    tail_frames_ = tail_frames;
}

uint32_t Sequence::position_locked() const {
    const uint64_t ms = start_ms_ + played_frames_ * 1000 / mixer::kOutputRate;
    return static_cast<uint32_t>(std::min<uint64_t>(ms, length_ms()));
}

MCIERROR Sequence::play(bool has_from, uint32_t from_ms, bool has_to, uint32_t to_ms) {
    if (!has_file()) return MCIERR_FILENAME_REQUIRED;
    const uint32_t length = length_ms();
    mixer::Lock lock;
    const uint32_t from = has_from ? from_ms : position_locked();
    const uint32_t to = has_to ? to_ms : length;
    if (from > length || to > length || from > to) return MCIERR_OUTOFRANGE;
    if (from == to) return 0;  // nothing left to play
    if (has_from || restart_pending_ || !player_) {
        restart_locked(from);
    } else if (!playing_) {
        fl().fluid_player_play(player_);  // resumes at the tick where the stop left it
    }
    to_ms_ = to;
    playing_ = true;
    tail_frames_ = 0;
    return 0;
}

MCIERROR Sequence::stop() {
    mixer::Lock lock;
    if (playing_) halt_locked(kStopTail);
    return 0;
}

MCIERROR Sequence::seek(uint32_t ms) {
    if (!has_file()) return MCIERR_FILENAME_REQUIRED;
    if (ms > length_ms()) return MCIERR_OUTOFRANGE;
    mixer::Lock lock;
    if (playing_) halt_locked(kStopTail);
    start_ms_ = ms;
    played_frames_ = 0;
    restart_pending_ = true;
    return 0;
}

bool Sequence::playing() {
    mixer::Lock lock;
    return playing_;
}

uint32_t Sequence::position_ms() {
    mixer::Lock lock;
    return position_locked();
}

void Sequence::mix(float* stereo, int frames) {
    fluid_synth_t* synth = shared_synth();
    while (frames > 0 && (playing_ || tail_frames_ > 0)) {
        int n = std::min(frames, static_cast<int>(sizeof scratch_ / sizeof scratch_[0] / 2));
        if (playing_) {
            // Stop exactly at the end of the range: render no further than its last frame.
            const uint64_t range = (uint64_t{to_ms_ - start_ms_} * mixer::kOutputRate + 999) / 1000;
            if (played_frames_ >= range) {
                halt_locked(to_ms_ >= length_ms() ? kEndTail : kStopTail);
                continue;
            }
            n = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(n), range - played_frames_));
        }
        // A synthesiser that renders nothing (the browser's, still on its way) adds nothing,
        // and the piece waits where it is: it starts when the synthesiser does.
        if (fl().fluid_synth_write_float(synth, n, scratch_, 0, 2, scratch_, 1, 2) != FLUID_OK) return;
        for (int i = 0; i < 2 * n; ++i) stereo[i] += scratch_[i] * 32768.0f;
        stereo += 2 * n;
        frames -= n;
        if (playing_) {
            played_frames_ += static_cast<uint64_t>(n);
            if (!player_ || fl().fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
                // The piece has ended: it stays at its end until played from a position.
                halt_locked(kEndTail);
                start_ms_ = length_ms();
                restart_pending_ = true;
            }
        } else {
            tail_frames_ -= std::min<uint32_t>(tail_frames_, static_cast<uint32_t>(n));
        }
    }
}

}  // namespace tublo::mci
