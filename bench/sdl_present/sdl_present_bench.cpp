// The sdl host's main-thread cost per frame: an 8-bit 640x480 picture converted through
// its palette straight into the locked streaming texture, then present() (unlock, clear,
// scaled copy, swap, and the ~60 Hz pacing when the renderer has no vsync); at 32 bits a
// page handed over with present_page (uploaded into the texture, or swapped into a BGR888
// one, then the same). "CPU" is the game's thread alone (goal: at most 0.5 ms a frame);
// process_cpu_us adds every other thread (a software GL driver draws on its own). The
// wall time is the pacing. The label names the texture the host picked.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <vector>

#include "ddraw/present.h"
#include "../spread.h"
#include "host.h"
#include "hosts/sdl/sdl_host.h"

namespace {

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_SdlPresent(benchmark::State& state) {
    if (!host::create_window("Tublo present benchmark", nullptr)) {
        state.SkipWithError("no window (bench/sdl_present/run.sh names a video driver)");
        return;
    }
    SDL_Renderer* renderer = nullptr;
    for (Uint32 id = 1; id < 16 && !renderer; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) renderer = SDL_GetRenderer(window);
    SDL_RendererInfo info{};
    if (renderer) SDL_GetRendererInfo(renderer, &info);
    int w = 0, h = 0;
    host::screen_size(&w, &h);
    state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + ", " + (info.name ? info.name : "?") +
                   " renderer, " + (sdl_host::state.swap_red_blue ? "BGR888" : "RGB888") + " texture, " +
                   std::to_string(w) + "x" + std::to_string(h));

    // A picture with every index, and a palette of distinct colours.
    std::vector<uint8_t> picture(640 * 480);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 2654435761u >> 24);
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = (i * 0x9E3779B9u) & 0xFFFFFF;
    std::vector<uint32_t> page(640 * 480);
    for (size_t i = 0; i < page.size(); ++i) page[i] = palette[picture[i]];
    const bool pages = state.range(0) == 32;

    const double cpu_before = process_cpu_seconds();
    for (auto _ : state) {
        host::pump_events();
        if (pages) {
            host::present_page(page.data(), 640 * 4);
            continue;
        }
        const host::FrameBuffer frame = host::frame_buffer();
        if (!frame.pixels) {
            state.SkipWithError("the texture could not be locked");
            break;
        }
        tublo::ddraw::convert_to_xrgb(picture.data(), 640, 640, 480, 8, palette.data(), frame.pixels,
                                      frame.pitch);
        host::present();
    }
    state.counters["process_cpu_us"] =
        benchmark::Counter((process_cpu_seconds() - cpu_before) * 1e6, benchmark::Counter::kAvgIterations);
    host::destroy_window();
}
BENCHMARK(BM_SdlPresent)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::with_spread(b); })
    ->ArgName("bpp")
    ->Arg(8)
    ->Arg(32)
    ->Iterations(240)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
