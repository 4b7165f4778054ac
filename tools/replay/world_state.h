// The game's world as the replay runner and demos describe it: the state JSON (the runner's
// `state` command) and its digest (a demo's `digest` lines), with the game's own names. A
// library of its own, linked with the game into tublo-replay and tublo and compiled into the
// browser build, so that every program digests the world alike.
#pragma once
#include <cstddef>
#include <cstdint>

namespace world {

// Receives the JSON text a piece at a time.
using Put = void (*)(const char* text, size_t size, void* user);

// The state as one JSON object without blanks (no line feed). `frame` is written as its
// first field; with `whole` false the object leaves out what says more of the machine than
// of the play (the frame count the host kept, DS_InitOK, music_enabled): that is the text
// the digest reads. Allocates nothing.
void write_state_json(Put put, void* user, uint64_t frame, bool whole);

// The 64-bit FNV-1a of the state JSON without the machine's fields.
uint64_t digest();

// The settings that matter to the play, as the game converted them from tublo.ini:
// "pixeldepth 32 usetimer true targetmspf 16".
void settings(char* out, size_t size);

}  // namespace world
