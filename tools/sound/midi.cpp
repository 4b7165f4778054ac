// Standard MIDI File writer (see midi.h). Events of a track are gathered with absolute
// ticks, sorted (note-offs before note-ons at the same tick, so a repeated note is not
// cut short), then written with delta times.
#include "midi.h"

#include <algorithm>
#include <string>

namespace sfx {

namespace {

constexpr int kSixteenth = kTicksPerQuarter / 4;

struct Event {
    uint32_t tick;
    int order;  // at equal ticks: 0 set-up, 1 note-off, 2 note-on
    std::vector<uint8_t> bytes;
};

struct PartSetup {
    const char* name;
    uint8_t channel;
    uint8_t program;  // General MIDI, 0-based
    uint8_t volume;
    uint8_t pan;
};

const PartSetup kSetup[kPartCount] = {
    {"Lead", 0, 80, 110, 64},   // Square Lead: the chiptune melody
    {"Bass", 1, 38, 112, 60},   // Synth Bass 1
    {"Chords", 2, 89, 80, 72},  // Warm Pad
    {"Drums", 9, 0, 110, 64},   // Standard Kit on the percussion channel
};

// Note gate as a share of the written length: a little detached keeps it bouncy.
int gate_ticks(Part part, int sixteenths) {
    const int full = sixteenths * kSixteenth;
    switch (part) {
        case kLead:
            return full - 24;
        case kBass:
            return full * 4 / 5;
        case kChords:
            return full - 4;
        default:
            return kSixteenth / 2;
    }
}

std::vector<uint8_t> meta(uint8_t type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b = {0xFF, type};
    put_vlq(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::vector<uint8_t> text(const char* s) {
    const std::string t(s);
    return std::vector<uint8_t>(t.begin(), t.end());
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

void put_chunk(std::vector<uint8_t>& file, const char* tag, const std::vector<uint8_t>& body) {
    file.insert(file.end(), tag, tag + 4);
    put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
}

// Sorts the events, closes the track at `end` and returns the chunk body.
std::vector<uint8_t> track_body(std::vector<Event> events, uint32_t end) {
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    events.push_back({end, 3, meta(0x2F, {})});
    std::vector<uint8_t> body;
    uint32_t now = 0;
    for (const Event& e : events) {
        put_vlq(body, e.tick - now);
        now = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    return body;
}

}  // namespace

void put_vlq(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value && n < 5);
    while (n > 1) out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

std::vector<uint8_t> midi_image(const Song& song) {
    // One beat after the last bar lets the final chord and cymbal ring.
    const uint32_t end = static_cast<uint32_t>(song.bars * 16 * kSixteenth + kTicksPerQuarter);
    std::vector<uint8_t> file;
    const uint8_t tracks = 1 + kPartCount;
    put_chunk(file, "MThd", {0, 1, 0, tracks, kTicksPerQuarter >> 8, kTicksPerQuarter & 0xFF});

    const uint32_t usec = 60000000u / static_cast<uint32_t>(song.bpm);
    std::vector<Event> tempo = {
        {0, 0, meta(0x03, text("Tublo theme"))},
        {0, 0, meta(0x58, {4, 2, 24, 8})},  // 4/4, a click every quarter
        {0, 0, meta(0x59, {0, 0})},         // C major
        {0, 0,
         meta(0x51, {static_cast<uint8_t>(usec >> 16), static_cast<uint8_t>(usec >> 8),
                     static_cast<uint8_t>(usec)})},
    };
    put_chunk(file, "MTrk", track_body(tempo, end));

    for (int p = 0; p < kPartCount; ++p) {
        const PartSetup& s = kSetup[p];
        const uint8_t ch = s.channel;
        std::vector<Event> ev = {
            {0, 0, meta(0x03, text(s.name))},
            {0, 0, {static_cast<uint8_t>(0xC0 | ch), s.program}},
            {0, 0, {static_cast<uint8_t>(0xB0 | ch), 7, s.volume}},
            {0, 0, {static_cast<uint8_t>(0xB0 | ch), 10, s.pan}},
            {0, 0, {static_cast<uint8_t>(0xB0 | ch), 91, 30}},  // a touch of reverb
        };
        for (const Note& n : song.notes) {
            if (n.part != p) continue;
            const uint32_t on = static_cast<uint32_t>(n.start * kSixteenth);
            const uint8_t key = static_cast<uint8_t>(n.pitch), vel = static_cast<uint8_t>(n.velocity);
            ev.push_back({on, 2, {static_cast<uint8_t>(0x90 | ch), key, vel}});
            ev.push_back({on + static_cast<uint32_t>(gate_ticks(n.part, n.length)),
                          1,
                          {static_cast<uint8_t>(0x80 | ch), key, 64}});
        }
        put_chunk(file, "MTrk", track_body(ev, end));
    }
    return file;
}

}  // namespace sfx
