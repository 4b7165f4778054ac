// The game's theme as data: sections of melody and chords, expanded into a flat list of
// notes that both the WAV renderer (the short tune) and the MIDI writer (the full piece)
// play. Times are in sixteenth notes; pitches are MIDI note numbers.
#pragma once

#include <string>
#include <vector>

namespace sfx {

enum Part { kLead, kBass, kChords, kDrums, kPartCount };

// General MIDI percussion keys used by the drum part.
enum Drum { kKick = 36, kSnare = 38, kClosedHat = 42, kOpenHat = 46, kCrash = 49 };

struct Note {
    Part part;
    int start;     // sixteenths from the start of the piece
    int length;    // sixteenths
    int pitch;     // MIDI note (for drums: the percussion key)
    int velocity;  // 1..127
};

struct Song {
    int bpm = 0;
    int bars = 0;  // 4/4 bars
    std::vector<Note> notes;
};

// The whole theme, about a minute: what TUBLO.MID plays.
Song full_theme();
// Intro, one verse and the ending, about twenty seconds: what tublo.wav plays.
Song short_theme();

// Parses a melody line such as "G4:2 C5:2 r:4 E5" (note name with octave, or r for a
// rest, and a length in sixteenths that carries over when left out), starting at
// `start`. Returns the length in sixteenths; throws std::invalid_argument on bad text.
int parse_melody(const std::string& text, int start, Part part, int velocity, std::vector<Note>& out);

}  // namespace sfx
