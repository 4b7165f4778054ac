// One whole game frame, as the message loop runs it (a tick with 20 monsters, 30 bullets and
// 30 pickups, the scene, status bar, frame-rate text and the flip) at 8, 16, 24 and 32 bpp on
// the headless host, beside the floor (one memcpy of a 640x480x4 frame) and SDL2 drawing the
// same blit list on surfaces of the frame's depth and on 8-bit ones, each converted to ARGB.
// Every figure twice: in the loop (each side after the others) and alone (each side run
// back to back). HACKING.md ("Figures") says what each means and which goal it is held to.
//
// The world is put back before every frame so each one does the same work.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include <windows.h>

#include "../spread.h"
#include "headless.h"
#include "level_writer.h"
#include "temp_folder.h"
#include "tublo.h"
#include "world_setup.h"
#include "world_snapshot.h"

namespace {

using Clock = std::chrono::steady_clock;

// One BltFast call of the game's frame.
struct Blit {
    LPDIRECTDRAWSURFACE source;
    RECT rect;
    int x, y;
    bool keyed;
};

// Stands in for the back buffer for one frame: every call goes on to the real one, and
// the BltFast calls are written down.
class Recorder final : public IDirectDrawSurface {
public:
    Recorder(LPDIRECTDRAWSURFACE real, std::vector<Blit>& list) : real_(real), list_(list) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, LPVOID* out) override {
        return real_->QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return real_->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return real_->Release(); }
    HRESULT STDMETHODCALLTYPE BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE source, LPRECT rect,
                                      DWORD flags) override {
        RECT whole{0, 0, 0, 0};
        if (!rect) {
            DDSURFACEDESC d{};
            d.dwSize = sizeof d;
            source->GetSurfaceDesc(&d);
            whole.right = LONG(d.dwWidth);
            whole.bottom = LONG(d.dwHeight);
        }
        const HRESULT result = real_->BltFast(x, y, source, rect, flags);
        if (result == DD_OK)
            list_.push_back(
                {source, rect ? *rect : whole, int(x), int(y), (flags & DDBLTFAST_SRCCOLORKEY) != 0});
        return result;
    }
    HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE target, DWORD flags) override {
        return real_->Flip(target, flags);
    }
    HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS caps, LPDIRECTDRAWSURFACE* out) override {
        return real_->GetAttachedSurface(caps, out);
    }
    HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) override { return real_->GetDC(dc); }
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) override { return real_->ReleaseDC(dc); }
    HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC desc) override {
        return real_->GetSurfaceDesc(desc);
    }
    HRESULT STDMETHODCALLTYPE GetColorKey(DWORD flags, LPDDCOLORKEY key) override {
        return real_->GetColorKey(flags, key);
    }
    HRESULT STDMETHODCALLTYPE SetColorKey(DWORD flags, LPDDCOLORKEY key) override {
        return real_->SetColorKey(flags, key);
    }
    HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE* out) override { return real_->GetPalette(out); }
    HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE palette) override {
        return real_->SetPalette(palette);
    }
    HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override {
        return real_->Lock(rect, desc, flags, event);
    }
    HRESULT STDMETHODCALLTYPE Unlock(LPVOID data) override { return real_->Unlock(data); }
    HRESULT STDMETHODCALLTYPE IsLost() override { return real_->IsLost(); }
    HRESULT STDMETHODCALLTYPE Restore() override { return real_->Restore(); }

private:
    LPDIRECTDRAWSURFACE real_;
    std::vector<Blit>& list_;
};

// The game's frame as SDL2 would draw it on surfaces of one depth: the sheets as SDL
// surfaces of that format (each twice, with and without its colour key, sharing the
// pixels), a 640x480 screen of the same format and the ARGB frame it is converted into. At
// 8 bits one palette serves every surface.
class SdlFrame {
public:
    ~SdlFrame() {
        for (auto& [game, sheet] : sheets_) {
            SDL_FreeSurface(sheet.keyed);
            SDL_FreeSurface(sheet.plain);
        }
        SDL_FreeSurface(screen_);
        SDL_FreeSurface(argb_);
        if (palette_) SDL_FreePalette(palette_);
    }

    // From the game's surfaces at `bpp` (and its palette at 8 bits); false when something
    // cannot be made.
    bool build(const std::vector<Blit>& list, int bpp, LPDIRECTDRAWPALETTE game_palette) {
        format_ = sdl_format(bpp);
        screen_ = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, bpp, format_);
        argb_ = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!screen_ || !argb_) return false;
        if (bpp == 8) {
            PALETTEENTRY entries[256] = {};
            if (game_palette) game_palette->GetEntries(0, 0, 256, entries);
            SDL_Color colours[256];
            for (int i = 0; i < 256; ++i)
                colours[i] = {entries[i].peRed, entries[i].peGreen, entries[i].peBlue, 255};
            if (!(palette_ = SDL_AllocPalette(256))) return false;
            SDL_SetPaletteColors(palette_, colours, 0, 256);
            SDL_SetSurfacePalette(screen_, palette_);
        }
        for (const Blit& b : list) {
            if (!sheets_.count(b.source) && !add_sheet(b.source, bpp)) return false;
            const Sheet& sheet = sheets_[b.source];
            SDL_Rect from{b.rect.left, b.rect.top, b.rect.right - b.rect.left, b.rect.bottom - b.rect.top};
            blits_.push_back({b.keyed ? sheet.keyed : sheet.plain, from, {b.x, b.y, from.w, from.h}});
        }
        return true;
    }

    void draw() {
        for (Step& s : blits_) {
            SDL_Rect to = s.to;  // SDL_BlitSurface writes the clipped rectangle back
            SDL_BlitSurface(s.sheet, &s.from, screen_, &to);
        }
        SDL_BlitSurface(screen_, nullptr, argb_, nullptr);
    }
    const void* pixels() const { return argb_->pixels; }
    size_t blit_count() const { return blits_.size(); }

private:
    struct Sheet {
        std::vector<uint8_t> pixels;
        SDL_Surface* plain = nullptr;
        SDL_Surface* keyed = nullptr;
    };
    struct Step {
        SDL_Surface* sheet;
        SDL_Rect from, to;
    };

    // The SDL format holding the display's pixels as they lie in memory: palette indices,
    // RGB 565, packed B,G,R bytes, XRGB words.
    static Uint32 sdl_format(int bpp) {
        switch (bpp) {
            case 8:
                return SDL_PIXELFORMAT_INDEX8;
            case 16:
                return SDL_PIXELFORMAT_RGB565;
            case 24:
                return SDL_PIXELFORMAT_BGR24;
            default:
                return SDL_PIXELFORMAT_RGB888;
        }
    }

    bool add_sheet(LPDIRECTDRAWSURFACE game, int bpp) {
        Sheet& sheet = sheets_[game];
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        if (game->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return false;
        const uint8_t* p = static_cast<const uint8_t*>(d.lpSurface);
        sheet.pixels.assign(p, p + size_t(d.lPitch) * d.dwHeight);
        game->Unlock(nullptr);
        for (SDL_Surface** s : {&sheet.plain, &sheet.keyed}) {
            *s = SDL_CreateRGBSurfaceWithFormatFrom(sheet.pixels.data(), int(d.dwWidth), int(d.dwHeight), bpp,
                                                    int(d.lPitch), format_);
            if (!*s) return false;
            if (palette_) SDL_SetSurfacePalette(*s, palette_);
        }
        DDCOLORKEY key{};
        if (game->GetColorKey(DDCKEY_SRCBLT, &key) == DD_OK)
            SDL_SetColorKey(sheet.keyed, SDL_TRUE,
                            key.dwColorSpaceLowValue & (bpp == 32 ? 0xFFFFFF : (1u << bpp) - 1));
        return true;
    }

    Uint32 format_ = SDL_PIXELFORMAT_UNKNOWN;
    std::map<LPDIRECTDRAWSURFACE, Sheet> sheets_;
    std::vector<Step> blits_;
    SDL_Palette* palette_ = nullptr;
    SDL_Surface* screen_ = nullptr;
    SDL_Surface* argb_ = nullptr;
};

// The benchmark's scene: the program started at `bpp`, mid-level with everything active.
// False when start-up fails.
bool start_scene(tublo_test::WorkingFolder& dir, int bpp) {
    dir.write("levels.dat", tublo_test::FlatLevels(3));
    world_setup::Settings s;
    s.bpp = bpp;
    dir.write("tublo.ini", s.text());
    world_setup::ResetProgram();
    headless::set_audio_capture(false);
    if (!world_setup::StartProgram()) return false;
    GameState = 2;
    GameInit();
    PlayerInit();
    // Mid-level, the view scrolling, scenery in every column.
    for (int c = 0; c < LEVEL_COLS; ++c) dungeon1[10][c] = 1 + c % 9;
    tilex = 30;
    xoff = 12;
    can_scroll_left = true;
    player.x = 328;
    player.hp = 12;
    const int left = tilex * 32 + xoff;
    for (int i = 0; i < 20; ++i)
        monsters[i] =
            monster_info{4, left + 20 + 30 * i, 384 - 64 * (i % 3), i % 2, i % 2, 0, false, true, true};
    for (int i = 0; i < 30; ++i)
        bullets[i] = bullet_info{left + 10 + 20 * i, 120 + 8 * i, i % 3, i % 2, true};
    for (int i = 0; i < 30; ++i) pickups[i] = pickup_info{left + 20 * i, 32 + 32 * (i % 12), i % 7, true};
    for (int i = 0; i < 3; ++i) {
        weapons[i].active = true;
        weapons[i].ammo = 500;
    }
    headless::set_key(VK_RIGHT, true);
    return true;
}

// SDL2's side at one depth, made once from the frame the game draws at that depth, on the
// game's own sheets.
SdlFrame* sdl_frame(int bpp) {
    static std::map<int, SdlFrame*> frames;
    if (frames.count(bpp)) return frames[bpp];
    tublo_test::WorkingFolder dir;
    auto* made = new SdlFrame;
    std::vector<Blit> list;
    if (start_scene(dir, bpp)) {
        Recorder recorder(lpDDSBack, list);
        LPDIRECTDRAWSURFACE real = lpDDSBack;
        lpDDSBack = &recorder;
        GameUpdateScreen();
        lpDDSBack = real;
    }
    const bool built = !list.empty() && made->build(list, bpp, lpDDPal);
    headless::set_key(VK_RIGHT, false);
    world_setup::StopProgram();
    if (!built) {
        delete made;
        made = nullptr;
    }
    return frames[bpp] = made;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// What one benchmark compares: our frame at a depth (the world put back first), the floor,
// and SDL2 drawing the same frame at that depth and at 8 bits.
class Contest {
public:
    // False (with the benchmark skipped) when a side cannot be made.
    bool start(benchmark::State& state) {
        bpp_ = static_cast<int>(state.range(0));
        same_ = sdl_frame(bpp_);
        eight_ = sdl_frame(8);
        if (!same_ || !eight_) {
            state.SkipWithError("the SDL2 frame could not be made");
            return false;
        }
        if (!start_scene(dir_, bpp_)) {
            state.SkipWithError("start-up failed");
            return false;
        }
        headless::set_frame_mode(static_cast<headless::FrameMode>(state.range(1)));
        headless::set_looks_between_frames(true);  // nothing looks at the frames
        start_.capture();
        return true;
    }
    ~Contest() {
        headless::set_key(VK_RIGHT, false);
        world_setup::StopProgram();
    }

    void ours() {
        start_.restore();
        GameUpdateScreen();
        benchmark::ClobberMemory();
    }
    void floor() {
        std::memcpy(floor_out_.data(), floor_in_.data(), floor_in_.size() * 4);
        benchmark::DoNotOptimize(floor_out_.data());
        benchmark::ClobberMemory();
    }
    void sdl2_same() { sdl2(*same_); }
    void sdl2_eight() { sdl2(*eight_); }
    bool eight_is_same() const { return bpp_ == 8; }

    // The counters every benchmark prints, from the time each side took over the run.
    void report(benchmark::State& state, Clock::duration ours, Clock::duration floor, Clock::duration same,
                Clock::duration eight, double frames) const {
        state.counters["floor_us"] = seconds(floor) * 1e6 / frames;
        state.counters["sdl2_us"] = seconds(same) * 1e6 / frames;
        state.counters["sdl2_8bit_us"] = seconds(eight) * 1e6 / frames;
        state.counters["x_floor"] = seconds(ours) / seconds(floor);
        state.counters["x_sdl2"] = seconds(ours) / seconds(same);
        state.counters["x_sdl2_8bit"] = seconds(ours) / seconds(eight);
        state.counters["blits"] = double(same_->blit_count());
    }

private:
    static void sdl2(SdlFrame& frame) {
        frame.draw();
        benchmark::DoNotOptimize(frame.pixels());
        benchmark::ClobberMemory();
    }

    int bpp_ = 0;
    SdlFrame* same_ = nullptr;
    SdlFrame* eight_ = nullptr;
    tublo_test::WorkingFolder dir_;
    autoplay::World start_{};
    std::vector<uint32_t> floor_in_ = std::vector<uint32_t>(640 * 480, 0x123456);
    std::vector<uint32_t> floor_out_ = std::vector<uint32_t>(640 * 480);
};

// In the loop: each iteration is our frame, the floor, SDL2 at the frame's depth and SDL2
// at 8 bits (at 8 bits the same work twice, so the loop has the same shape at every
// depth), each timed on its own. Every step finds the others' data in the caches in place
// of its own, some megabytes of it: harsher than a real program, where only the host's
// present comes between two frames.
void BM_FrameInLoop(benchmark::State& state) {
    Contest c;
    if (!c.start(state)) return;
    Clock::duration ours{}, floor{}, same{}, eight{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        c.ours();
        const auto t1 = Clock::now();
        c.floor();
        const auto t2 = Clock::now();
        c.sdl2_same();
        const auto t3 = Clock::now();
        c.sdl2_eight();
        const auto t4 = Clock::now();
        state.SetIterationTime(seconds(t1 - t0));
        ours += t1 - t0;
        floor += t2 - t1;
        same += t3 - t2;
        eight += t4 - t3;
    }
    c.report(state, ours, floor, same, eight, double(state.iterations()));
}

// Alone: each iteration runs every side kRuns + 1 times in a row and times the last kRuns,
// so each finds its own data where its last run left it (the floor: both buffers in the
// caches as far as they fit). A fixed count of iterations: SDL2 at 24 bits takes ten times
// our frame, which the usual count goes by.
constexpr int kAloneIterations = 25;
void BM_FrameAlone(benchmark::State& state) {
    constexpr int kRuns = 4;
    Contest c;
    if (!c.start(state)) return;
    const auto runs = [](auto step) {
        step();
        const auto start = Clock::now();
        for (int i = 0; i < kRuns; ++i) step();
        return Clock::now() - start;
    };
    Clock::duration ours{}, floor{}, same{}, eight{};
    for (auto _ : state) {
        const auto took = runs([&] { c.ours(); });
        state.SetIterationTime(seconds(took) / kRuns);
        ours += took;
        floor += runs([&] { c.floor(); });
        same += runs([&] { c.sdl2_same(); });
        eight += c.eight_is_same() ? Clock::duration{} : runs([&] { c.sdl2_eight(); });
    }
    if (c.eight_is_same()) eight = same;
    c.report(state, ours, floor, same, eight, double(state.iterations()) * kRuns);
}

// Each depth as the sdl host shows it (show:0: at 32 bits the layer draws each frame
// straight into the host's frame), and 32 bits twice more: drawn into the layer's own pages
// that the host shows where they lie, as the web host does (show:1), and drawn into the pages
// and converted into the host's frame (show:2).
void Depths(benchmark::internal::Benchmark* b) {
    bench::with_spread(b)
        ->ArgNames({"bpp", "show"})
        ->Args({8, 0})
        ->Args({16, 0})
        ->Args({24, 0})
        ->Args({32, 0})
        ->Args({32, 1})
        ->Args({32, 2})
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_FrameInLoop)->Apply(Depths);
BENCHMARK(BM_FrameAlone)->Apply(Depths)->Iterations(kAloneIterations);

}  // namespace

BENCHMARK_MAIN();
