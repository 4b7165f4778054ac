// Reading huge files a byte at a time, as the game does: Load_Config over a sparse tublo.ini,
// GetNumberofLevels over a sparse levels.dat, Load_Level with a hole before the shipped
// levels, and the bare one-byte _read in text and binary mode. Each file is N MiB of zero
// bytes (a hole on the disk, made in a temporary folder); the counter s_per_GB (printed with
// an "s") is the seconds a 10^9-byte file costs, which is also nanoseconds a byte. Goal: at
// least 10 times quicker than a call into the C library's stream per byte, the layer's
// reading before its buffers (30 to 70 ns a byte, depending on the machine). The readers'
// loops reach 5 ns a byte only in a build linked whole (TUBLO_LTO), where _read is inlined.
// On a shared machine quote the min of --benchmark_repetitions=5 (the spread's min column).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <io.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "../spread.h"
#include "CONFIG.h"
#include "temp_folder.h"

namespace {

constexpr int64_t kMiB = 1 << 20;

// `name` in the working folder: a hole of `hole` bytes, then `tail`.
void write_sparse(const char* name, int64_t hole, const std::string& tail) {
    tublo_test::write_file(name, "");
    std::filesystem::resize_file(name, static_cast<uintmax_t>(hole));
    if (!tail.empty()) {
        std::FILE* f = std::fopen(name, "ab");
        std::fwrite(tail.data(), 1, tail.size(), f);
        std::fclose(f);
    }
}

void per_byte(benchmark::State& state, int64_t bytes) {
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["s_per_GB"] =
        benchmark::Counter(static_cast<double>(state.iterations() * bytes) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One of the game's readers over `name`, a hole of state.range(0) MiB and nothing else.
template <typename Reader>
void read_sparse_file(benchmark::State& state, const char* name, Reader reader) {
    tublo_test::WorkingFolder folder;
    const int64_t bytes = state.range(0) * kMiB;
    write_sparse(name, bytes, "");
    for (auto _ : state) benchmark::DoNotOptimize(reader());
    per_byte(state, bytes);
}

void BM_SettingsOnSparseFile(benchmark::State& state) { read_sparse_file(state, "tublo.ini", Load_Config); }

void BM_LevelCountOnSparseFile(benchmark::State& state) {
    read_sparse_file(state, "levels.dat", GetNumberofLevels);
}

// The hole comes before the shipped levels: every level load walks it first.
void BM_LevelLoadAfterHole(benchmark::State& state) {
    tublo_test::WorkingFolder folder;
    const int64_t hole = state.range(0) * kMiB;
    write_sparse("levels.dat", hole, tublo_test::read_text(TUBLO_DATA_DIR "/levels.dat"));
    for (auto _ : state)
        if (!Load_Level(0)) state.SkipWithError("level 0 did not load");
    per_byte(state, hole);
}

// The layer alone: _read of one byte until the end, in text (0) or binary (1) mode.
void BM_ReadOneByte(benchmark::State& state) {
    tublo_test::WorkingFolder folder;
    const int64_t bytes = state.range(0) * kMiB;
    write_sparse("data.bin", bytes, "");
    const int mode = state.range(1) ? _O_BINARY : _O_TEXT;
    for (auto _ : state) {
        const int fd = _open("data.bin", _O_RDONLY | mode);
        char c;
        int64_t n = 0;
        while (_read(fd, &c, 1) == 1) ++n;
        _close(fd);
        if (n != bytes) state.SkipWithError("short read");
    }
    per_byte(state, bytes);
}

// Milliseconds of real time, with the spread over repetitions (the min is the figure to quote).
void Timed(benchmark::internal::Benchmark* b) {
    bench::with_spread(b->Unit(benchmark::kMillisecond)->UseRealTime());
}

}  // namespace

BENCHMARK(BM_SettingsOnSparseFile)->ArgName("MiB")->Arg(64)->Apply(Timed);
BENCHMARK(BM_LevelCountOnSparseFile)->ArgName("MiB")->Arg(64)->Apply(Timed);
BENCHMARK(BM_LevelLoadAfterHole)->ArgName("hole_MiB")->Arg(64)->Apply(Timed);
BENCHMARK(BM_ReadOneByte)->ArgNames({"MiB", "binary"})->Args({64, 0})->Args({64, 1})->Apply(Timed);

// The game reads these files in a program that has other threads by then (the display
// driver's, the audio device's: some thirty at Load_Config on the sdl host), and the C
// library then locks a stream for every call on it. One idle thread stands for them here.
int main(int argc, char** argv) {
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread other([&] {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return done; });
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    wake.notify_one();
    other.join();
    return 0;
}
