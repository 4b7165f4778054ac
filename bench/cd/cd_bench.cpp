// How long 10 ms of output (441 frames, mixed by the headless host) take while the CD
// drive plays a 10 s stereo track at 8, 44.1, 48 or 384 kHz, the pull decoding each piece as it needs it
// (reading, resampling, mixing): the browser build's cost, and the decoder thread's share
// of the work on the desktop. The track is written to a scratch folder with libsndfile.
#include <benchmark/benchmark.h>
#include <mmsystem.h>
#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "headless.h"
#include "layer.h"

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

// The game's PlayCD: open, TMSF, play from track 1, close.
bool play_track_1() {
    MCI_OPEN_PARMSA open{};
    open.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, reinterpret_cast<DWORD_PTR>(&open)))
        return false;
    MCI_SET_PARMS set{};
    set.dwTimeFormat = MCI_FORMAT_TMSF;
    mciSendCommandA(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set));
    MCI_PLAY_PARMS play{};
    play.dwFrom = MCI_MAKE_TMSF(1, 0, 0, 0);
    const bool ok =
        mciSendCommandA(open.wDeviceID, MCI_PLAY, MCI_FROM, reinterpret_cast<DWORD_PTR>(&play)) == 0;
    mciSendCommandA(open.wDeviceID, MCI_CLOSE, 0, 0);
    return ok;
}

void BM_MixCdTrack(benchmark::State& state) {
    headless::reset();
    tublo::reset_layer();
    headless::set_audio_capture(false);
    char folder[] = "/tmp/tublo-cd-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(folder);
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
    headless::reset();
    tublo::reset_layer();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MixCdTrack)->ArgName("rate")->Arg(8000)->Arg(44100)->Arg(48000)->Arg(384000);

}  // namespace

BENCHMARK_MAIN();
