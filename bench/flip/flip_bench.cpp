// How long one 640x480 frame takes to reach the host at each depth: the conversion alone
// in each vector form the processor has (plain, SSE2, SSSE3, AVX2), and a whole Flip of a
// drawn picture on the headless host (conversion into the host's frame, buffer exchange).
#include <benchmark/benchmark.h>
#include <ddraw.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "ddraw/pixel_format.h"
#include "ddraw/present.h"
#include "../spread.h"
#include "headless.h"
#include "layer.h"

namespace {

LRESULT CALLBACK bench_window_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// A picture with every byte value present, so no table lookup is favoured.
std::vector<uint8_t> test_pixels(int bytes_per_row, int rows) {
    std::vector<uint8_t> p(size_t(bytes_per_row) * rows);
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 2654435761u >> 24);
    return p;
}

using tublo::ddraw::Simd;

void BM_Convert(benchmark::State& state) {
    const int bpp = int(state.range(0));
    const Simd form = static_cast<Simd>(state.range(1));
    tublo::ddraw::force_simd(form);
    if (tublo::ddraw::simd() != form) {
        tublo::ddraw::unforce_simd();
        state.SkipWithError("this processor lacks that form");
        return;
    }
    const int pitch = 640 * bpp / 8;
    const std::vector<uint8_t> pixels = test_pixels(pitch, 480);
    std::vector<uint32_t> palette(256), out(640 * 480);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101;
    for (auto _ : state) {
        tublo::ddraw::convert_to_xrgb(pixels.data(), pitch, 640, 480, bpp, palette.data(), out.data(),
                                      640 * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    tublo::ddraw::unforce_simd();
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
// Each depth in its plain form and in every vector form that has a loop of its own.
BENCHMARK(BM_Convert)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::with_spread(b); })
    ->ArgNames({"bpp", "form"})
    ->Args({8, int(Simd::Plain)})
    ->Args({8, int(Simd::Sse2)})
    ->Args({8, int(Simd::Avx2)})
    ->Args({16, int(Simd::Plain)})
    ->Args({16, int(Simd::Sse2)})
    ->Args({24, int(Simd::Plain)})
    ->Args({24, int(Simd::Ssse3)})
    ->Args({32, int(Simd::Plain)})
    ->Args({32, int(Simd::Sse2)});

// Draws the test picture into the back buffer through Lock, as a frame's drawing leaves
// it: at 32 bits with every X byte zero.
bool draw_scene(LPDIRECTDRAWSURFACE back, int bpp) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    if (back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return false;
    const std::vector<uint8_t> picture = test_pixels(int(d.lPitch), 480);
    uint8_t* p = static_cast<uint8_t*>(d.lpSurface);
    for (size_t i = 0; i < picture.size(); ++i) p[i] = bpp == 32 && i % 4 == 3 ? 0 : picture[i];
    return back->Unlock(nullptr) == DD_OK;
}

void BM_Flip(benchmark::State& state) {
    const int bpp = int(state.range(0));
    headless::reset();
    headless::set_frame_mode(headless::FrameMode::Converted);  // at 32 bits too: the layer's conversion
    tublo::reset_layer();
    WNDCLASSA wc{};
    wc.lpfnWndProc = bench_window_proc;
    wc.lpszClassName = "TUBLOBENCH";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "TUBLOBENCH", "bench", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                nullptr);
    LPDIRECTDRAW dd = nullptr;
    LPDIRECTDRAWSURFACE primary = nullptr;
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    d.dwBackBufferCount = 1;
    if (DirectDrawCreate(nullptr, &dd, nullptr) != DD_OK ||
        dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK ||
        dd->SetDisplayMode(640, 480, bpp) != DD_OK || dd->CreateSurface(&d, &primary, nullptr) != DD_OK) {
        state.SkipWithError("the display could not be set up");
        if (dd) dd->Release();
        return;
    }
    // Both pages hold the picture, so every Flip converts a drawn frame.
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    LPDIRECTDRAWSURFACE back = nullptr;
    if (primary->GetAttachedSurface(&caps, &back) != DD_OK || !draw_scene(back, bpp) ||
        primary->Flip(nullptr, 0) != DD_OK || !draw_scene(back, bpp)) {
        state.SkipWithError("the scene could not be drawn");
        primary->Release();
        dd->Release();
        return;
    }
    for (auto _ : state) {
        if (primary->Flip(nullptr, 0) != DD_OK) {
            state.SkipWithError("Flip failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
    primary->Release();
    dd->Release();
}
BENCHMARK(BM_Flip)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::with_spread(b); })
    ->Arg(8)
    ->Arg(16)
    ->Arg(24)
    ->Arg(32);

}  // namespace

BENCHMARK_MAIN();
