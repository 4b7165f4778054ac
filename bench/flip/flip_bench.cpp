// How long one 640x480 frame takes to reach the host at each depth: the conversion alone,
// and a whole Flip on the headless host (conversion, present, buffer exchange).
#include <benchmark/benchmark.h>
#include <ddraw.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "ddraw/present.h"
#include "headless.h"

namespace {

LRESULT CALLBACK bench_window_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// A picture with every byte value present, so no table lookup is favoured.
std::vector<uint8_t> test_pixels(int bytes_per_row, int rows) {
    std::vector<uint8_t> p(size_t(bytes_per_row) * rows);
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 2654435761u >> 24);
    return p;
}

void BM_Convert(benchmark::State& state) {
    const int bpp = int(state.range(0));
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
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_Convert)->Arg(8)->Arg(16)->Arg(24)->Arg(32);

void BM_Flip(benchmark::State& state) {
    const int bpp = int(state.range(0));
    headless::reset();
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
BENCHMARK(BM_Flip)->Arg(8)->Arg(16)->Arg(24)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
