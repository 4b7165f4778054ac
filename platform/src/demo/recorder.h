// The recorder: turns what the game saw, frame by frame, into the script's lines. A frame
// that comes on the clock's step joins a run (`frames N`); the real hosts' slow frames
// become `skip`, any other clock value `ticks`, two alike a new `step`; keys are written
// only where the game looked at them and they changed. Called by the session (session.cpp)
// at each frame boundary; writes through demo_file.h, so it allocates nothing per frame.
#pragma once
#include <cstdint>
#include <string>

#include "demo.h"

namespace tublo::demo::recorder {

// What the game saw in one frame.
struct Frame {
    uint32_t ticks;   // the tick count, all through the frame
    bool keys[256];   // down at its start
    bool asked[256];  // looked at during it
    bool lost;        // display memory was lost just before it
    bool shown;       // the window showed at its start
};

// Makes the file and writes the header (version, the data files' digests, the step).
bool start(const RecordOptions& options, std::string& error);
// One whole frame; the settings line goes before the first.
void frame(const Frame& f);
// The closing digest; the file written and closed.
bool finish(std::string& error);
void abandon();

}  // namespace tublo::demo::recorder
