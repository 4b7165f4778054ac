// The demo file as it is written: whole frames' lines through one fixed buffer, the line of
// the run under way kept apart (its count still grows), and what a crash must leave behind
// published after every frame, so that a fatal signal or exit() writes the file complete up
// to the last whole frame. No allocation after open(). Used by the recorder alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tublo::demo::file {

// Room a frame's lines may take: the buffer always keeps this much free before a frame.
constexpr size_t kFrameRoom = 8 * 1024;
constexpr size_t kTailRoom = 256;

// Makes (or empties) the file at `path` and arms the handlers of fatal signals and exit().
bool open(const std::string& path, std::string& error);
// Text of the frame being finished, after the lines already there.
void append(const char* text, size_t size);
// The line that ends the file for now: the run under way ("frames 12\n"); may be empty.
void set_tail(const char* text, size_t size);
// `frames` frames are whole: what a crash writes from now on is everything appended and the
// tail. Every kSyncEvery commits the text also goes to the file (for a kill nobody can catch).
void commit(uint64_t frames);
// Writes everything, the tail last, cuts the file there and closes it; disarms the handlers.
bool close(std::string& error);
// Closes without writing more (a reset in the middle of a recording).
void abandon();
// Frames (commits) between writes to the file.
constexpr int kSyncEvery = 60;

}  // namespace tublo::demo::file
