// How long the mixer takes for one 1024-frame period (23 ms of output at 44.1 kHz) with
// N buffers playing: 8- and 16-bit, mono and stereo, at rates that need interpolation.
// Pulls the mix function directly, as the sdl host's audio thread does.
#include <benchmark/benchmark.h>
#include <dsound.h>

#include <cstdint>
#include <vector>

#include "dsound/mixer.h"
#include "headless.h"

namespace {

void BM_MixBuffers(benchmark::State& state) {
    headless::reset();
    IDirectSound* ds = nullptr;
    if (DirectSoundCreate(nullptr, &ds, nullptr) != DS_OK) {
        state.SkipWithError("no sound device");
        return;
    }
    const int voices = static_cast<int>(state.range(0));
    const DWORD rates[] = {11025, 22050, 44100, 48000};
    std::vector<IDirectSoundBuffer*> buffers;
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
            return;
        }
        b->SetVolume(-300 * (i % 4));
        b->SetPan(1000 * (i % 3) - 1000);
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    std::vector<int16_t> out(2 * 1024);
    for (auto _ : state) {
        tublo::mixer::mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
    for (auto* b : buffers) b->Release();
    ds->Release();
}
BENCHMARK(BM_MixBuffers)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
