// The driver's side of the headless host: what the replay runner, the tests and the
// benchmarks use to play the user and the machine. A virtual clock, scripted key states,
// the last presented frame, audio mixed as the clock advances, fault injection, the trace.
// Everything runs on the caller's thread; nothing here is safe to call from another.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace headless {

// A fresh host: keys up, clock 0, no faults armed, no trace, frame count 0, audio on,
// capture on and empty, window shown, cursor shown, no idle hook, no message boxes, no
// debug output, frames drawn in the host's frame, looks at any time. The host knows nothing of the layer
// above it: call tublo::reset_layer() (layer.h) right after, before each run of WinMain or each test.
void reset();

// ---- The user ------------------------------------------------------------------------------
void set_key(int vk, bool down);  // a Windows virtual-key code, 0-255
void release_all_keys();
void request_close();               // the window's close button: WM_CLOSE is posted now
void move_mouse();                  // the pointer moves over the window: WM_SETCURSOR is sent now
void set_window_shown(bool shown);  // false: minimised (surface restores fail until shown)

// ---- Time ------------------------------------------------------------------------------------
// Setting the clock mixes nothing; advancing it mixes ms * 44.1 stereo frames (the fraction
// carried to the next advance) from the audio mixer, when one is open, into the capture.
void set_clock(uint32_t ms);
void advance_clock(uint32_t ms);
uint32_t clock();

// Called from inside the message functions each time they find the queue empty, before
// they report it: the runner runs its script there (posting messages, pressing keys,
// advancing the clock). Null: none.
void set_idle_hook(void (*hook)(void* user), void* user);

// ---- What the program showed ------------------------------------------------------------------
// Frames presented so far (each Flip that showed a picture), whatever loop drove them; for
// the game, the calls of Critical, each of which ends in a Flip.
uint64_t frame_count();
const uint32_t* last_frame();  // the last presented 640x480 frame, 0x00RRGGBB top-down; null before one
bool cursor_visible();
int message_box_count();
std::string last_message_box();  // "caption|text" of the last message box, "" before one
// Everything written to the debug output since reset(), as written (the first 64 KiB).
const std::string& debug_output();
std::string window_title();  // the open window's title, "" when there is none
int window_icon_width();     // width of the open window's icon, 0 without one

// ---- Faults and the machine ------------------------------------------------------------------
// The nth call (1 = the first) of `operation` (a name such as "CreateWindowExA" or "DSLock")
// fails; arm several times for several calls. Calls are counted from reset().
void arm_failure(const char* operation, int nth);
void lose_surfaces();                          // display memory is gone: every surface is lost now
void set_audio_enabled(bool on);               // off: opening the audio device fails (no driver)
void set_audio_capture(bool on);               // off: mixed audio is thrown away (for benchmarks)
const std::vector<int16_t>& captured_audio();  // interleaved stereo at 44100 Hz
// On: the mixer's pulls are treated as a real-time output's, where no source may wait for
// its data (as on sdl's audio thread); off (the default): sources may wait, so what is
// mixed does not depend on how fast other threads run.
void set_audio_realtime(bool on);
// How a frame reaches the host: drawn by the layer straight into the host's frame
// (host::draws_in_frame, the default, as on the sdl host); or drawn in the layer's own pages,
// at 32 bits shown where they lie (host::shows_pages, as on the web host), and converted
// into the host's frame at other depths and with Converted (for benchmarks and tests).
enum class FrameMode { DrawnInFrame, PagesInPlace, Converted };
void set_frame_mode(FrameMode mode);
// On: the driver looks at last_frame() only between frames, after a present and before the
// layer starts drawing the next frame (the replay runner's idle hook; after the program
// ends), so the host keeps no copy of the picture shown while the layer draws over it; a
// look after that gets null. Off (the default): the host copies the picture out as the
// layer starts the next frame, so last_frame() is the last one presented whenever asked.
void set_looks_between_frames(bool on);

// ---- The trace ---------------------------------------------------------------------------------
// Trace lines go to `out` as "<frame> <line>\n"; null switches it off. <frame> is 0 during
// start-up (until the program first looks at its messages); a line the program writes while
// making a frame carries that frame's number (it is held until the frame's present), a line
// written between frames the number of frames shown so far.
void set_trace(std::FILE* out);
void trace_line(const char* line);  // one line with the frame prefix (the runner's `exit`)
// Writes any line still held for the frame under way, numbered as between frames (before a
// reader looks at the file while no frame is being presented).
void flush_trace();

}  // namespace headless
