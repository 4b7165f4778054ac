// Standard MIDI File check and timing for the sequencer device: whether a file really is a
// MIDI file (header, track chunks, events all within bounds) and its tempo map, so that
// MCI can report length and position in milliseconds and seek by them. Formats 0, 1, 2;
// metrical and SMPTE divisions. The synthesiser plays the file; this only measures it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tublo::mci {

class MidiTiming {
public:
    // Reads a whole file image. False, leaving the object empty, for anything that is not a
    // well-formed Standard MIDI File; never reads outside [data, data + size).
    bool parse(const uint8_t* data, size_t size);

    uint32_t length_ms() const { return ms_at(end_tick_); }
    uint32_t total_ticks() const { return end_tick_; }
    uint32_t ms_at(uint32_t tick) const;
    uint32_t tick_at(uint32_t ms) const;

private:
    struct Tempo {
        uint32_t tick;
        uint32_t usec_per_quarter;
    };
    bool parse_track(const uint8_t* p, const uint8_t* end);
    double ms_per_tick(uint32_t usec_per_quarter) const;

    uint16_t division_ = 0;
    uint32_t end_tick_ = 0;
    std::vector<Tempo> tempos_;  // sorted by tick; the first is at tick 0
};

}  // namespace tublo::mci
