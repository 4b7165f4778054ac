// How long 10 ms of output (441 frames, mixed by the headless host) take while the CD
// drive plays a 10 s stereo track at 8, 44.1, 48 or 384 kHz, the pull decoding each piece as it needs it
// (reading, resampling, mixing): the browser build's cost, and the decoder thread's share
// of the work on the desktop. The track is written to a temporary folder with libsndfile.
#include <benchmark/benchmark.h>
#include <mmsystem.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cd_device.h"
#include "fresh_start.h"
#include "headless.h"
#include "temp_folder.h"

namespace {

bool write_track(const std::string& path, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<short> frames(2 * static_cast<size_t>(rate));
    for (int second = 0; second < 10; ++second) {
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<short>(8000 * std::sin(0.01 * static_cast<double>(i + second)));
        sf_writef_short(f, frames.data(), rate);
    }
    sf_close(f);
    return true;
}

// The game's PlayCD (open, TMSF, play from track 1, close), every step's answer checked.
bool play_track_1() {
    MCIDEVICEID id = 0;
    if (cdtest::open_cd(&id)) return false;
    const bool ok = cdtest::set_format(id, MCI_FORMAT_TMSF) == 0 &&
                    cdtest::play(id, MCI_FROM, MCI_MAKE_TMSF(1, 0, 0, 0)) == 0;
    return cdtest::close_cd(id) == 0 && ok;
}

void BM_MixCdTrack(benchmark::State& state) {
    tublo_test::fresh_start();
    headless::set_audio_capture(false);
    {
        tublo_test::WorkingFolder folder;
        std::filesystem::create_directories("cdaudio");
        if (!write_track("cdaudio/track01.wav", static_cast<int>(state.range(0))) || !play_track_1()) {
            state.SkipWithError("the drive does not play the track");
        } else {
            int periods = 0;
            for (auto _ : state) {
                headless::advance_clock(10);
                if (++periods == 900) {  // 9 s: from the top again, before the track ends
                    state.PauseTiming();
                    play_track_1();
                    periods = 0;
                    state.ResumeTiming();
                }
            }
            state.SetItemsProcessed(state.iterations() * 441);
        }
        tublo_test::fresh_start();  // the drive lets go of the track before its folder goes
    }
}
BENCHMARK(BM_MixCdTrack)->ArgName("rate")->Arg(8000)->Arg(44100)->Arg(48000)->Arg(384000);

}  // namespace

BENCHMARK_MAIN();
