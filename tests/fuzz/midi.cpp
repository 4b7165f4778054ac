// libFuzzer target: the input is a MIDI file. Measured by the sequencer's file reader, then
// opened as the game opens its music (the sequencer device), asked its length and position,
// played, sought and played again, mixed for a while, stopped and closed.
#include <string>

#include <mmsystem.h>

#include "fuzz_support.h"
#include "headless.h"
#include "mci/smf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tublo::mci::MidiTiming timing;
    if (timing.parse(data, size)) {
        timing.tick_at(timing.ms_at(timing.total_ticks() / 2));
        timing.length_ms();
    }
    fuzz::write_file("fuzz.mid", data, size);
    fuzz::SoundSession session;
    char reply[64];
    if (mciSendStringA("open fuzz.mid type sequencer alias song", nullptr, 0, nullptr) == 0) {
        mciSendStringA("set song time format milliseconds", nullptr, 0, nullptr);
        mciSendStringA("status song length", reply, sizeof reply, nullptr);
        mciSendStringA("play song from 0", nullptr, 0, nullptr);
        headless::advance_clock(30);
        mciSendStringA("status song position", reply, sizeof reply, nullptr);
        mciSendStringA("seek song to 250", nullptr, 0, nullptr);
        mciSendStringA("play song", nullptr, 0, nullptr);
        headless::advance_clock(30);
        mciSendStringA("stop song", nullptr, 0, nullptr);
        mciSendStringA("close song", nullptr, 0, nullptr);
    }
    return 0;
}
