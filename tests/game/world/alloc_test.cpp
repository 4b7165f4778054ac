// No allocation per frame: the global operator new is replaced by a counting one, the C
// allocator's malloc/calloc/realloc are wrapped at link time (every call from the game and
// the layer), and 1000 game frames in steady state (walking, firing, monsters chasing, sound
// effects mixing, pacing on) must allocate nothing. A program of its own so the counters see
// only this run.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include <windows.h>

#include "TIMER.h"
#include "headless.h"
#include "level_writer.h"
#include "temp_folder.h"
#include "tublo.h"
#include "world_setup.h"

namespace {
bool g_counting = false;
long g_allocations = 0;
}  // namespace

// The linker sends the game's and the layer's C allocations here (--wrap); __real_* are the
// C library's own.
extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* p, std::size_t size);

void* __wrap_malloc(std::size_t size) {
    if (g_counting) ++g_allocations;
    return __real_malloc(size);
}
void* __wrap_calloc(std::size_t count, std::size_t size) {
    if (g_counting) ++g_allocations;
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* p, std::size_t size) {
    if (g_counting) ++g_allocations;
    return __real_realloc(p, size);
}
}

// Every form of the global allocation functions comes here, so that whatever a library
// allocates with is counted and freed by the matching function.
namespace {
void* Allocate(std::size_t size, std::size_t align) {
    if (g_counting) ++g_allocations;
    if (size == 0) size = 1;
    if (align <= alignof(std::max_align_t)) return __real_malloc(size);
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}
void* AllocateOrThrow(std::size_t size, std::size_t align) {
    if (void* p = Allocate(size, align)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return AllocateOrThrow(n, 0); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
    return AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(Frames, ThousandSteadyFramesAllocateNothing) {
    tublo_test::WorkingFolder dir;
    dir.write("levels.dat", tublo_test::FlatLevels(3));
    world_setup::Settings s;
    s.sound = true;
    s.pacing = true;
    s.mspf = 16;
    dir.write("tublo.ini", s.text());
    world_setup::ResetProgram();
    headless::set_audio_capture(false);
    ASSERT_TRUE(world_setup::StartProgram());
    GameState = 2;
    GameInit();
    PlayerInit();
    // A busy world: monsters chasing inside a walled pen on a platform above the player's
    // road (so they never touch it), pickups out of reach, a weapon that fires every tick.
    for (int c = 20; c <= 36; ++c) dungeon1[9][c] = 11;
    dungeon1[8][20] = dungeon1[8][36] = 11;
    for (int i = 0; i < 20; ++i)
        monsters[i] = monster_info{4, 32 * 22 + 10 * i, 256, 0, 0, 0, false, true, true};
    for (int i = 0; i < 30; ++i) pickups[i] = pickup_info{32 * (i + 5), 96, i % 8, true};
    weapons[2].active = true;
    weapons[2].ammo = 1000000;
    player.currentweapon = 2;
    headless::set_key(VK_SPACE, true);
    // Back and forth, 200 frames each way: scrolling both ways, never reaching the level's end.
    auto frame = [](int i) {
        const bool right = (i / 200) % 2 == 0;
        headless::set_key(VK_RIGHT, right);
        headless::set_key(VK_LEFT, !right);
        headless::advance_clock(16);
        MSG msg;
        PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
        Critical();
    };
    for (int i = 0; i < 100; ++i) frame(i);  // warm-up: every path taken once
    g_allocations = 0;
    g_counting = true;
    ::operator delete(::operator new(16));     // the counter really sees this program's allocations,
    void* volatile c_block = std::malloc(16);  // of both kinds (volatile: not optimised away)
    std::free(c_block);
    ASSERT_EQ(g_allocations, 2);
    g_allocations = 0;
    for (int i = 100; i < 1100; ++i) frame(i);
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    EXPECT_EQ(GameState, 2);
    EXPECT_EQ(player.currentlevel, 0);
    EXPECT_EQ(player.hp, 10);
    EXPECT_GT(Timer.FPS, 50);  // the frames really ran, about 60 a second
    world_setup::StopProgram();
}

}  // namespace
