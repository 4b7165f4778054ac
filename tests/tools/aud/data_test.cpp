// Checks of the committed sound files in data/: the pack holds the three effects in the
// loader's order, every WAV has the canonical 44-byte PCM header the game's loader
// assumes, with sane length and level, and TUBLO.MID is a well-formed Standard MIDI File.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pack.h"
#include "temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes load(const std::string& name) {
    return tublo_test::read_bytes(std::string(TUBLO_DATA_DIR) + "/" + name);
}

// Reads a little-endian field of up to four bytes: 22 56 in hex gives 0x5622 = 22050. The caller
// must make sure that at + width is inside the data.
uint32_t le(const Bytes& b, size_t at, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

// Returns a four-character chunk name; four bytes must be available at this position.
std::string tag(const Bytes& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// Checks the canonical header and the samples: length in seconds within [lo, hi],
// peak near -6 dBFS, no hard clipping, quiet first and last samples (faded ends).
void check_wav(const std::string& what, const Bytes& w, double lo, double hi) {
    SCOPED_TRACE(what);
    // Fatal, because the fixed offsets below all lie within these 44 bytes.
    ASSERT_GE(w.size(), 44u);
    EXPECT_EQ(tag(w, 0), "RIFF");
    // The RIFF size leaves out the chunk's own 8-byte name and size.
    EXPECT_EQ(le(w, 4, 4) + 8, w.size());
    EXPECT_EQ(tag(w, 8), "WAVE");
    EXPECT_EQ(tag(w, 12), "fmt ");
    // A format body of 16 bytes is what puts the data chunk at offset 36.
    EXPECT_EQ(le(w, 16, 4), 16u);
    EXPECT_EQ(le(w, 20, 2), 1u);  // PCM
    const uint32_t channels = le(w, 22, 2), rate = le(w, 24, 4), bits = le(w, 34, 2);
    EXPECT_EQ(channels, 1u);
    EXPECT_EQ(bits, 16u);
    EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
    // Bytes per sample frame, 1 * 16 / 8 = 2; the next check wants the byte rate, so 44100 at
    // 22050 Hz.
    EXPECT_EQ(le(w, 32, 2), channels * bits / 8);
    EXPECT_EQ(le(w, 28, 4), rate * channels * bits / 8);
    EXPECT_EQ(tag(w, 36), "data");
    const uint32_t data = le(w, 40, 4);
    // The samples must run to the end of the file, so no further chunk may follow them.
    ASSERT_EQ(data + 44, w.size());
    ASSERT_GT(data, 0u);
    const double seconds = data / 2.0 / rate;
    EXPECT_GE(seconds, lo);
    EXPECT_LE(seconds, hi);
    int peak = 0, clipped = 0;
    for (size_t i = 44; i + 1 < w.size(); i += 2) {
        // The cast restores the sign: le returns 0xFFFF as 65535, and as a 16-bit sample it is -1.
        const int s = static_cast<int16_t>(le(w, i, 2));
        peak = std::max(peak, std::abs(s));
        // Counts both rails. The sample is already an int, so -32768 becomes 32768 without
        // overflow.
        clipped += std::abs(s) >= 32767;
    }
    // 32767 * 10^(-6/20) is about 16422, so peaks from 16222 to 16622 pass.
    EXPECT_NEAR(peak, 16422, 200);  // -6 dBFS
    EXPECT_EQ(clipped, 0);
    EXPECT_LT(std::abs(static_cast<int16_t>(le(w, 44, 2))), 300);
    EXPECT_LT(std::abs(static_cast<int16_t>(le(w, w.size() - 2, 2))), 300);
}

TEST(SoundData, PackHoldsTheThreeEffects) {
    const Bytes pack = load("tublo.aud");
    ASSERT_FALSE(pack.empty()) << "data/tublo.aud is missing";
    std::istringstream in(std::string(pack.begin(), pack.end()));
    const aud::Listing l = aud::walk(in);
    ASSERT_FALSE(l.damaged) << l.problem;
    // Names in pack order, with the shortest and longest length allowed in seconds.
    const struct {
        const char* name;
        double lo, hi;
    } want[] = {{"ow.wav", 0.2, 0.5}, {"gun.wav", 0.1, 0.3}, {"sgun.wav", 0.3, 0.6}};
    ASSERT_EQ(l.entries.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const aud::Entry& e = l.entries[i];
        EXPECT_EQ(e.header.name, want[i].name);
        EXPECT_EQ(e.header.compression, 0);
        // Skips the pack's own entry header, so the slice starts at the RIFF tag and check_wav can
        // use offsets from 0. Slicing by the stored size relies on the damage check above.
        const auto begin = pack.begin() + static_cast<long>(e.offset + aud::kHeaderSize);
        check_wav(want[i].name, Bytes(begin, begin + e.header.size), want[i].lo, want[i].hi);
    }
}

TEST(SoundData, MusicWav) {
    const Bytes w = load("tublo.wav");
    check_wav("tublo.wav", w, 15.0, 25.0);
    // At 44100 Hz even the minimum of 15 seconds takes 1323000 bytes, so this limit in effect
    // requires 22050 Hz, where it allows about 27 seconds.
    EXPECT_LT(w.size(), 1200000u);
}

// A minimal Standard MIDI File reader: the chunks and every event of every track.
struct Midi {
    // The tracks field is the count claimed by the header, while the track vector holds those
    // parsed in full; they are sure to match only when error is empty.
    uint32_t format = 0, tracks = 0, division = 0;
    struct Track {
        uint32_t end_tick = 0;
        bool ends_with_eot = false;
        int notes_on = 0, notes_off = 0, programs = 0;
        std::map<int, int> channels;  // channel -> note-ons
    };
    std::vector<Track> track;
    std::vector<std::pair<uint32_t, uint32_t>> tempos;  // tick, microseconds per quarter
    std::string error;
};

// Stops at the first fault and returns what was parsed so far with error set, so callers must
// check error before indexing the tracks.
Midi read_midi(const Bytes& b) {
    Midi m;
    // MIDI numbers are big-endian, unlike the WAV fields. There is no bounds check here.
    auto be = [&](size_t at, int width) {
        uint32_t v = 0;
        for (int i = 0; i < width; ++i) v = (v << 8) | b[at + i];
        return v;
    };
    if (b.size() < 14 || tag(b, 0) != "MThd" || be(4, 4) != 6) return m.error = "no MThd chunk", m;
    m.format = be(8, 2);
    m.tracks = be(10, 2);
    m.division = be(12, 2);
    size_t pos = 14;
    for (uint32_t t = 0; t < m.tracks; ++t) {
        if (pos + 8 > b.size() || tag(b, pos) != "MTrk")
            return m.error = "track " + std::to_string(t) + ": no MTrk", m;
        const size_t end = pos + 8 + be(pos + 4, 4);
        if (end > b.size()) return m.error = "track " + std::to_string(t) + ": length past the end", m;
        pos += 8;
        Midi::Track tr;
        uint32_t tick = 0;
        // The last channel status, which later events may leave out. It starts at 0 for each
        // track, so a track cannot borrow the status of the one before.
        uint8_t running = 0;
        // Returns -1 at the end of the track, so a cut event shows up as a negative value instead
        // of running into the next chunk.
        auto byte = [&]() -> int { return pos < end ? b[pos++] : -1; };
        // Variable-length number: seven bits per byte, the high bit meaning that more follow. 81
        // 48 in hex is 1 * 128 + 72 = 200. A number that is cut off or longer than four bytes
        // gives -1.
        auto vlq = [&]() -> int64_t {
            int64_t v = 0;
            for (int i = 0; i < 4; ++i) {
                const int c = byte();
                if (c < 0) return -1;
                v = (v << 7) | (c & 0x7F);
                if (!(c & 0x80)) return v;
            }
            return -1;
        };
        while (pos < end) {
            const int64_t delta = vlq();
            if (delta < 0 || tr.ends_with_eot)
                return m.error = "track " + std::to_string(t) + ": event after the end", m;
            tick += static_cast<uint32_t>(delta);
            int status = byte();
            if (status < 0) return m.error = "cut short", m;
            // A byte below 0x80 is data, so the previous status applies. Stepping back lets the
            // byte be read again as the event's first value.
            if (status < 0x80) {
                if (!running) return m.error = "running status without status", m;
                --pos;
                status = running;
            }
            if (status == 0xFF) {
                const int type = byte();
                const int64_t len = vlq();
                if (type < 0 || len < 0 || pos + len > end) return m.error = "bad meta event", m;
                if (type == 0x2F) tr.ends_with_eot = true;
                // The three bytes are microseconds per quarter note: 07 A1 20 in hex is 500000, or
                // 120 beats a minute.
                if (type == 0x51 && len == 3) m.tempos.push_back({tick, be(pos, 3)});
                pos += static_cast<size_t>(len);
            } else if (status == 0xF0 || status == 0xF7) {
                const int64_t len = vlq();
                if (len < 0 || pos + len > end) return m.error = "bad sysex", m;
                pos += static_cast<size_t>(len);
            } else {
                running = static_cast<uint8_t>(status);
                const int kind = status & 0xF0, ch = status & 0x0F;
                // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other
                // channel events two. Reading a second byte for these would swallow the start of
                // the next event.
                const int a = byte(), v = (kind == 0xC0 || kind == 0xD0) ? 0 : byte();
                if (a < 0 || v < 0 || a > 127 || v > 127) return m.error = "bad channel event", m;
                // A note-on with velocity 0 is a release by MIDI convention, so it is counted with
                // the note-offs.
                if (kind == 0x90 && v > 0) ++tr.notes_on, ++tr.channels[ch];
                if (kind == 0x80 || (kind == 0x90 && v == 0)) ++tr.notes_off;
                if (kind == 0xC0) ++tr.programs;
            }
        }
        tr.end_tick = tick;
        m.track.push_back(tr);
        pos = end;
    }
    if (pos != b.size()) m.error = "bytes after the last track";
    return m;
}

TEST(SoundData, MidiThemeIsWellFormed) {
    const Bytes b = load("TUBLO.MID");
    const Midi m = read_midi(b);
    // Has to pass before any m.track[t] below, as it guarantees that every announced track was
    // parsed.
    ASSERT_EQ(m.error, "");
    EXPECT_EQ(m.format, 1u);
    ASSERT_GE(m.tracks, 4u);
    ASSERT_LE(m.tracks, 5u);
    ASSERT_GT(m.division, 0u);
    ASSERT_LT(m.division, 0x8000u);  // ticks per quarter, not SMPTE
    // A single tempo set at tick 0 is what lets the length below be worked out with one
    // multiplication.
    ASSERT_EQ(m.tempos.size(), 1u);
    EXPECT_EQ(m.tempos[0].first, 0u);
    EXPECT_EQ(m.track[0].notes_on, 0);  // the tempo track holds no notes

    bool drums = false;
    for (uint32_t t = 0; t < m.tracks; ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        const Midi::Track& tr = m.track[t];
        EXPECT_TRUE(tr.ends_with_eot);
        // Compares totals per track, so a note left sounding without its release shows up as a
        // difference.
        EXPECT_EQ(tr.notes_on, tr.notes_off);
        if (t == 0) continue;
        EXPECT_GT(tr.notes_on, 20);
        EXPECT_EQ(tr.channels.size(), 1u);  // one instrument per track
        // Channels are numbered from 0 in the file, so key 9 is channel 10, the General MIDI drum
        // channel. Drums need no program change, while each other track must choose its instrument
        // exactly once.
        if (tr.channels.count(9)) {
            drums = true;
        } else {
            EXPECT_EQ(tr.programs, 1);
        }
    }
    EXPECT_TRUE(drums) << "no track plays on channel 10";

    // Ticks over ticks per quarter, times seconds per quarter: 60000 ticks at a division of 480
    // and 500000 microseconds is 125 quarters, or 62.5 seconds. The end of the tempo track is
    // taken as the end of the piece.
    const double seconds = m.track[0].end_tick * (m.tempos[0].second / 1e6) / m.division;
    EXPECT_GE(seconds, 45.0);
    EXPECT_LE(seconds, 90.0);
}

}  // namespace
