// Composition of the theme (C major, 144 bpm): a bouncy verse, a higher chorus, and a
// short ending. Bass, pad chords and drums follow each bar's chord by fixed patterns so
// that only the melody and the chord names are written out by hand.
#include "song.h"

#include <sstream>
#include <stdexcept>

namespace sfx {

namespace {

// Expands hand-written chord and melody strings into one flat note list. The two theme functions
// set the tempo and then append sections in playing order through Builder, which keeps the write
// position. For each chord name it parses the chord and adds a bar of bass, optional pad and
// drums, then lays the section's melody over those bars. Notes are therefore grouped by section,
// with the accompaniment ahead of the melody, and are not sorted by time. Bad text, or a melody
// that does not match its bars, throws std::invalid_argument.
constexpr int kBar = 16;

// Selects the bass and drum patterns; kHit also halves the pad and reduces the bar to a single
// stroke on its first beat.
enum Style { kFanfare, kGroove, kLift, kHit };

struct Section {
    const char* name;
    Style style;
    const char* chords;  // one chord name per bar
    const char* melody;
};

const Section kIntro = {"intro", kFanfare, "C G",
                        "C5:2 C5:2 G4:2 C5:2 E5:4 r:4 "
                        "D5:2 D5:2 B4:2 D5:2 G5:4 r:4"};
const Section kVerse = {"verse", kGroove, "C Am F G C Am F G",
                        "G4:2 C5:2 E5:2 G5:2 E5:2 C5:2 E5:4 "
                        "A5:4 G5:2 E5:2 C5:4 r:2 A4:2 "
                        "F5:2 F5:2 A5:2 F5:2 C5:4 D5:2 E5:2 "
                        "D5:6 B4:2 G4:4 r:4 "
                        "G4:2 C5:2 E5:2 G5:2 C6:4 B5:2 A5:2 "
                        "A5:2 G5:2 E5:2 C5:2 E5:4 A5:4 "
                        "F5:2 A5:2 G5:2 F5:2 E5:2 D5:2 C5:2 D5:2 "
                        "E5:2 D5:2 B4:2 G4:2 A4:2 B4:2 D5:4"};
const Section kChorus = {"chorus", kLift, "F G Em Am F G Dm G",
                         "A5:4 C6:4 A5:2 G5:2 F5:4 "
                         "G5:4 B5:4 G5:2 F5:2 D5:4 "
                         "E5:2 G5:2 B5:2 G5:2 E5:2 G5:2 B5:4 "
                         "C6:6 B5:2 A5:8 "
                         "F5:2 A5:2 C6:2 A5:2 G5:2 F5:2 E5:2 F5:2 "
                         "G5:6 F5:2 E5:2 D5:2 B4:4 "
                         "D5:2 F5:2 A5:2 F5:2 E5:2 D5:2 C5:2 D5:2 "
                         "G5:4 B4:2 D5:2 G5:4 r:4"};
const Section kCadence = {"cadence", kGroove, "C", "E5:2 G5:2 C6:4 G5:2 E5:2 G5:4"};
// The rest is needed: 4 + 12 sixteenths fill the one bar, which Builder::add checks.
const Section kEnd = {"end", kHit, "C", "C6:4 r:12"};

// Returns semitones above C, or -1 for anything but A to G; callers must reject the -1.
int pitch_class(char letter) {
    static const int kClass[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (letter < 'A' || letter > 'G') return -1;
    return kClass[letter - 'A'];
}

struct Chord {
    int root;   // pitch class
    int third;  // 3 or 4 semitones
    bool seventh;
};

// Suffixes are read in a fixed order: accidental, then m, then 7. "Am" gives root 9 and third 3;
// any leftover character throws.
Chord parse_chord(const std::string& name) {
    Chord c{pitch_class(name.empty() ? '?' : name[0]), 4, false};
    if (c.root < 0) throw std::invalid_argument("bad chord " + name);
    size_t i = 1;
    if (i < name.size() && name[i] == '#') c.root = (c.root + 1) % 12, ++i;
    // Adding 11 lowers by one modulo 12 without going negative, so Cb becomes 11.
    if (i < name.size() && name[i] == 'b') c.root = (c.root + 11) % 12, ++i;
    if (i < name.size() && name[i] == 'm') c.third = 3, ++i;
    if (i < name.size() && name[i] == '7') c.seventh = true, ++i;
    if (i != name.size()) throw std::invalid_argument("bad chord " + name);
    return c;
}

// Bass: octave bounce through root and fifth in eighths, low register E2..D#3.
void add_bass(const Chord& c, Style style, int bar_start, std::vector<Note>& out) {
    // Roots below E2 (40) move up an octave: C goes from 36 to 48, while G stays at 43.
    int root = 36 + c.root;
    if (root < 40) root += 12;
    if (style == kHit) {
        out.push_back({kBass, bar_start, 4, root, 100});
        return;
    }
    if (style == kFanfare) {
        for (int beat = 0; beat < 4; ++beat)
            out.push_back({kBass, bar_start + beat * 4, 3, root + (beat % 2 ? 7 : 0), 95});
        return;
    }
    // The chorus drives harder: repeated roots instead of the verse's bounce.
    static const int kBounce[8] = {0, 12, 7, 12, 0, 12, 7, 12};
    // Semitones above the root, one entry per eighth note.
    static const int kDrive[8] = {0, 0, 12, 0, 7, 7, 12, 7};
    const int* steps = style == kLift ? kDrive : kBounce;
    for (int e = 0; e < 8; ++e)
        out.push_back({kBass, bar_start + e * 2, 2, root + steps[e], e % 2 ? 80 : 96});
}

// Pad: the chord held through the bar, voiced around middle C.
void add_pad(const Chord& c, Style style, int bar_start, std::vector<Note>& out) {
    const int len = style == kHit ? 8 : kBar;
    int root = 60 + c.root;
    // Folds roots into 53..64 so neighbouring chords stay close: G drops from 67 to 55 and sounds
    // 55, 59, 62.
    if (root > 64) root -= 12;
    // The fifth is fixed at 7 semitones and the seventh at 10, so diminished or major-seventh
    // chords cannot be expressed.
    const int tones[4] = {0, c.third, 7, 10};
    for (int k = 0; k < (c.seventh ? 4 : 3); ++k)
        out.push_back({kChords, bar_start, len, root + tones[k], 58});
}

// The WAV renderer draws one noise stream in note order, so reordering snare, hat or crash hits
// changes the rendered samples even when their times stay the same.
void add_drums(Style style, int bar_start, bool first_bar, bool last_bar, std::vector<Note>& out) {
    auto hit = [&](int step, int key, int vel) { out.push_back({kDrums, bar_start + step, 1, key, vel}); };
    if (first_bar || style == kHit) hit(0, kCrash, 100);
    if (style == kHit) {
        hit(0, kKick, 115);
        return;
    }
    if (style == kFanfare) {
        for (int beat = 0; beat < 4; ++beat) hit(beat * 4, kKick, 105);
        for (int step = 2; step < kBar; step += 4) hit(step, kClosedHat, 70);
        if (last_bar) hit(12, kSnare, 90), hit(14, kSnare, 100), hit(15, kSnare, 110);
        return;
    }
    hit(0, kKick, 112);
    hit(8, kKick, 105);
    if (style == kLift) hit(10, kKick, 90);
    hit(4, kSnare, 100);
    for (int step = 0; step < kBar; step += 2) {
        // Step 14 is left to the open hat or, in a section's last bar, to the snare fill.
        if (step == 14) continue;
        hit(step, kClosedHat, step % 4 ? 60 : 78);
    }
    if (last_bar) {
        hit(12, kSnare, 95), hit(13, kSnare, 80), hit(14, kSnare, 100), hit(15, kSnare, 115);
    } else {
        hit(12, kSnare, 100);
        hit(14, kOpenHat, 72);
    }
}

// Between calls pos equals song.bars * kBar, so each section starts exactly where the previous one
// ended.
struct Builder {
    Song song;
    int pos = 0;  // sixteenths

    void add(const Section& s, bool with_pad) {
        std::istringstream chords(s.chords);
        std::string name;
        int bars = 0;
        // Names are collected first because the drums must know which bar is the last.
        std::vector<std::string> names;
        while (chords >> name) names.push_back(name);
        for (const std::string& n : names) {
            const Chord c = parse_chord(n);
            const int bar_start = pos + bars * kBar;
            add_bass(c, s.style, bar_start, song.notes);
            if (with_pad) add_pad(c, s.style, bar_start, song.notes);
            add_drums(s.style, bar_start, bars == 0, bars + 1 == static_cast<int>(names.size()), song.notes);
            ++bars;
        }
        const int len = parse_melody(s.melody, pos, kLead, 100, song.notes);
        if (len != bars * kBar)
            throw std::invalid_argument(std::string("melody of ") + s.name + " does not fill its bars");
        pos += len;
        song.bars += bars;
    }
};

}  // namespace

int parse_melody(const std::string& text, int start, Part part, int velocity, std::vector<Note>& out) {
    std::istringstream in(text);
    std::string tok;
    // The carried length starts at 4 on every call, so it never leaks from one section into the
    // next.
    int pos = start, length = 4;
    while (in >> tok) {
        const size_t colon = tok.find(':');
        const std::string pitch = tok.substr(0, colon);
        if (colon != std::string::npos) {
            const std::string len = tok.substr(colon + 1);
            // Allowing at most three digits keeps std::stoi from failing or overflowing; zero
            // still passes here and is rejected after conversion.
            if (len.empty() || len.find_first_not_of("0123456789") != std::string::npos || len.size() > 3)
                throw std::invalid_argument("bad length in " + tok);
            length = std::stoi(len);
            if (length <= 0) throw std::invalid_argument("bad length in " + tok);
        }
        if (pitch != "r") {
            int pc = pitch_class(pitch.empty() ? '?' : pitch[0]);
            size_t i = 1;
            if (i < pitch.size() && pitch[i] == '#')
                ++pc, ++i;
            else if (i < pitch.size() && pitch[i] == 'b')
                --pc, ++i;
            // A pc of -1 is legal, since Cb yields it, so the letter is checked separately.
            // Exactly one octave digit, 0 to 8, must end the name.
            if (pc < -1 || pitch[0] < 'A' || pitch[0] > 'G' || i + 1 != pitch.size() || pitch[i] < '0' ||
                pitch[i] > '8')
                throw std::invalid_argument("bad note " + tok);
            // Octave 4 starts at 60, so A4 is 12 * 5 + 9 = 69. Cb5 gives 71, the same key as B4.
            out.push_back({part, pos, length, 12 * (pitch[i] - '0' + 1) + pc, velocity});
        }
        pos += length;
    }
    // Rests count too, so a line ending in a rest can still fill its bars.
    return pos - start;
}

Song full_theme() {
    Builder b;
    // Must be set, because Song defaults to 0 and both the WAV and MIDI writers divide by it.
    b.song.bpm = 144;
    b.add(kIntro, false);
    b.add(kVerse, false);
    b.add(kVerse, true);  // the pads join the second time round
    b.add(kChorus, true);
    b.add(kVerse, true);
    b.add(kCadence, true);
    b.add(kEnd, true);
    return b.song;
}

// 2 + 8 + 1 + 1 = 12 bars, 48 beats at 144 bpm, which is 20 seconds before the renderer's tail.
Song short_theme() {
    Builder b;
    b.song.bpm = 144;
    b.add(kIntro, false);
    b.add(kVerse, true);
    b.add(kCadence, true);
    b.add(kEnd, true);
    return b.song;
}

}  // namespace sfx
