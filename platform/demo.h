// Demos: a session of the game kept frame by frame as a replay script (the tick count the
// game read and the keys it looked at, each frame, with a header and digests of the world),
// played back in the real window or checked by tublo-replay. The program entry (tublo's
// --record and --playdemo) and the replay runner call this around WinMain; inside the
// layer, GetTickCount, GetAsyncKeyState and the message loop's frame boundary go through
// it. One recording or one playback at a time, on the game's thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_script.h"

namespace tublo::demo {

// The 64-bit FNV-1a hash the digests are: the same on every machine, fed a piece at a time
// with no memory of its own. A check that nothing changed, not a seal against forgery.
class Fnv1a64 {
public:
    void add(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 0x100000001b3ull;
        }
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// 16 lower-case hexadecimal digits, as demos write digests.
void hex_digits(uint64_t value, char (&out)[17]);
std::string hex(uint64_t value);

// The game's world, which the layer cannot see: whoever links the game hands these in.
struct World {
    uint64_t (*digest)();                      // the world now, digested
    void (*settings)(char* out, size_t size);  // the settings that matter: "pixeldepth 32 ..."
};
// The world of the game this program links, defined beside the game's state description
// (tools/replay/world_state.cpp, linked into tublo, the browser build and tublo-replay).
World program_world();

// ---- Recording -----------------------------------------------------------------------------
struct RecordOptions {
    std::string path;                      // the demo file, made anew
    World world{};                         // digests and settings; null members write none
    uint32_t digest_every = 600;           // a digest line every this many frames; 0: none
    uint32_t step_num = 16, step_den = 1;  // the clock's usual advance a frame (real hosts: 50/3)
    std::string host;                      // named in the header's comment ("sdl", "headless")
    std::string note;                      // a comment line of the header's, "" for none
};
constexpr uint32_t kDefaultDigestEvery = 600;  // ten seconds at 60 frames a second

// Before WinMain, once the search path is set (the header digests the data files the game
// will read): makes the file and starts recording. False, with the reason, when the file
// cannot be made. From here until finish_recording, a crash (a fatal signal) or exit()
// still leaves the file complete up to the last whole frame.
bool start_recording(const RecordOptions& options, std::string& error);
// After WinMain: the last frame, the closing digest; the file written whole and closed.
// False, with the reason, when it could not be written.
bool finish_recording(std::string& error);

// ---- Checking -------------------------------------------------------------------------------
// What differs between where a demo was recorded and where it is about to play, one plain
// line each (empty: nothing): the game's version (`demo`) and the data files (`file`,
// looked up as the game will look them up). Before anything runs.
std::vector<std::string> check_recorded_with(const std::vector<Command>& commands);
// The `settings` line against the game's (once start-up has read them); "" when equal.
std::string check_settings(const Command& settings, const World& world);
// The digest of a file's bytes; false when it is not a regular file that can be read.
bool file_digest(const std::string& path, uint64_t& digest);
// Reads a demo file whole: a regular file of at most kMaxDemoBytes. False, with the reason.
constexpr size_t kMaxDemoBytes = 64 * 1024 * 1024;
bool read_demo(const std::string& path, std::string& text, std::string& error);

// The digests along a demo, compared as they come: the first difference is the desync.
class DigestCheck {
public:
    // A `digest` line reached with `frames_run` frames run and the world's digest now;
    // game_over: the game has ended (frames_run will not grow).
    void check(const Command& line, uint64_t frames_run, uint64_t world_digest, bool game_over);
    bool out_of_step() const { return out_of_step_; }
    int checked() const { return checked_; }
    uint64_t last_good() const { return last_good_; }
    const std::string& report() const { return report_; }  // the first desync, plainly

private:
    bool out_of_step_ = false;
    bool matched_ = false;  // some digest was equal
    int checked_ = 0;
    uint64_t last_good_ = 0;
    std::string report_;
};

// ---- Playback in the real window ------------------------------------------------------------
// Before WinMain: the game will see the demo's clock and keys, not the machine's; the real
// ESC stops it. The commands must outlive the playback.
void start_playback(const std::vector<Command>& commands, const World& world);
struct PlaybackEnd {
    uint64_t frames = 0;       // frames the game ran
    uint64_t demo_frames = 0;  // frames the demo holds
    bool stopped = false;      // ESC ended it early
    DigestCheck digests;
    std::vector<std::string> notes;  // settings that differed, commands the window ignores
};
// After WinMain.
PlaybackEnd finish_playback();

// Part of the layer's reset (layer.h): no recording, no playback.
void reset();

}  // namespace tublo::demo
