// How long the mixer takes for one 1024-frame period (23 ms of output at 44.1 kHz) with
// N buffers playing (8- and 16-bit, mono and stereo, at rates that need interpolation),
// and with the sequencer playing the game's music (data/TUBLO.MID) alone or under 16
// buffers. Pulls the mix function directly, as the sdl host's audio thread does.
#include <benchmark/benchmark.h>
#include <dsound.h>

#include <cstdint>
#include <vector>

#include "../spread.h"
#include "audio/mixer.h"
#include "headless.h"
#include "layer.h"
#include "mci/sequencer.h"

namespace {

// `voices` playing looping buffers of mixed formats; false (with the benchmark skipped)
// when the device or a buffer is refused.
bool play_buffers(benchmark::State& state, IDirectSound* ds, int voices,
                  std::vector<IDirectSoundBuffer*>& out) {
    const DWORD rates[] = {11025, 22050, 44100, 48000};
    for (int i = 0; i < voices; ++i) {
        PCMWAVEFORMAT f{};
        f.wf.wFormatTag = WAVE_FORMAT_PCM;
        f.wf.nChannels = static_cast<WORD>(1 + i % 2);
        f.wBitsPerSample = static_cast<WORD>(i % 4 < 2 ? 16 : 8);
        f.wf.nSamplesPerSec = rates[i % 4];
        f.wf.nBlockAlign = static_cast<WORD>(f.wf.nChannels * f.wBitsPerSample / 8);
        f.wf.nAvgBytesPerSec = f.wf.nSamplesPerSec * f.wf.nBlockAlign;
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
        desc.dwBufferBytes = f.wf.nAvgBytesPerSec;  // one second
        desc.lpwfxFormat = reinterpret_cast<LPWAVEFORMATEX>(&f);
        IDirectSoundBuffer* b = nullptr;
        if (ds->CreateSoundBuffer(&desc, &b, nullptr) != DS_OK) {
            state.SkipWithError("buffer refused");
            return false;
        }
        b->SetVolume(-300 * (i % 4));
        b->SetPan(1000 * (i % 3) - 1000);
        b->Play(0, 0, DSBPLAY_LOOPING);
        out.push_back(b);
    }
    return true;
}

void BM_MixBuffers(benchmark::State& state) {
    headless::reset();
    tublo::reset_layer();
    IDirectSound* ds = nullptr;
    if (DirectSoundCreate(nullptr, &ds, nullptr) != DS_OK) {
        state.SkipWithError("no sound device");
        return;
    }
    std::vector<IDirectSoundBuffer*> buffers;
    if (play_buffers(state, ds, static_cast<int>(state.range(0)), buffers)) {
        std::vector<int16_t> out(2 * 1024);
        for (auto _ : state) {
            tublo::mixer::mix(out.data(), 1024);
            benchmark::DoNotOptimize(out.data());
        }
        state.SetItemsProcessed(state.iterations() * 1024);
    }
    for (auto* b : buffers) b->Release();
    ds->Release();
}
BENCHMARK(BM_MixBuffers)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::with_spread(b); })
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64);

// The music through FluidSynth, as the game plays it; started again from the top whenever
// it ends (outside the timing), so every period renders notes.
void BM_MixMusic(benchmark::State& state) {
    headless::reset();
    tublo::reset_layer();
    IDirectSound* ds = nullptr;
    tublo::mci::Sequence* music = nullptr;
    std::vector<IDirectSoundBuffer*> buffers;
    if (DirectSoundCreate(nullptr, &ds, nullptr) != DS_OK) {
        state.SkipWithError("no sound device");
        return;
    }
    if (tublo::mci::Sequence::open(TUBLO_DATA_DIR "/TUBLO.MID", &music) != 0) {
        state.SkipWithError("the sequencer cannot play data/TUBLO.MID (no SoundFont?)");
    } else if (play_buffers(state, ds, static_cast<int>(state.range(0)), buffers)) {
        music->play(false, 0, false, 0);
        std::vector<int16_t> out(2 * 1024);
        for (auto _ : state) {
            tublo::mixer::mix(out.data(), 1024);
            benchmark::DoNotOptimize(out.data());
            if (!music->playing()) {
                state.PauseTiming();
                music->play(true, 0, false, 0);
                state.ResumeTiming();
            }
        }
        state.SetItemsProcessed(state.iterations() * 1024);
    }
    for (auto* b : buffers) b->Release();
    tublo::mci::Sequence::close(music);
    ds->Release();
}
BENCHMARK(BM_MixMusic)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::with_spread(b); })
    ->ArgName("buffers")
    ->Arg(0)
    ->Arg(16);

}  // namespace

BENCHMARK_MAIN();
