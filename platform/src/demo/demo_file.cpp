// The demo file's buffer and its crash path. After every frame the recorder's text is
// published as a snapshot (where the buffer starts in the file, how much of it is whole
// frames, the line of the run under way); a fatal signal or exit() writes the snapshot with
// pwrite at its place in the file (writing again what is already there changes nothing),
// adds a line saying why it ended and cuts the file after it. Only async-signal-safe calls
// on that path. A signal taken on another thread while this one is writing may lose the
// frame under way, never the frames before it.
#include "demo/demo_file.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tublo::demo::file {
namespace {

constexpr size_t kBuffer = 64 * 1024;

struct Snapshot {
    uint64_t base;       // where the buffer starts in the file
    uint32_t committed;  // bytes of the buffer that are whole frames
    uint32_t tail_size;
    uint64_t frames;
    char tail[kTailRoom];
};

std::FILE* g_file = nullptr;  // opened by stdio, written by its descriptor
int g_fd = -1;
bool g_failed = false;
int g_errno = 0;
std::string g_path;
char g_buffer[kBuffer];
uint64_t g_base = 0;  // file offset of g_buffer[0]
size_t g_size = 0;    // bytes in the buffer
size_t g_synced = 0;  // of which already in the file
char g_tail[kTailRoom];
size_t g_tail_size = 0;
uint64_t g_frames = 0;
int g_commits = 0;
// Four snapshots in turn: the one a handler reads is never the one being filled.
Snapshot g_snapshots[4];
int g_next_snapshot = 0;
std::atomic<const Snapshot*> g_published{nullptr};
volatile sig_atomic_t g_ending = 0;
bool g_exit_handler = false;

bool write_at(const char* data, size_t size, uint64_t at) {
    while (size > 0) {
        ssize_t n = pwrite(g_fd, data, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        at += static_cast<uint64_t>(n);
    }
    return true;
}

void note_failure() {
    if (!g_failed) g_errno = errno;
    g_failed = true;
}

void publish() {
    Snapshot& s = g_snapshots[g_next_snapshot];
    g_next_snapshot = (g_next_snapshot + 1) % 4;
    s.base = g_base;
    s.committed = static_cast<uint32_t>(g_size);
    s.tail_size = static_cast<uint32_t>(g_tail_size);
    s.frames = g_frames;
    std::memcpy(s.tail, g_tail, g_tail_size);
    g_published.store(&s, std::memory_order_release);
}

// Appends a decimal number to `out` at `n` (async-signal-safe).
void put_number(char* out, size_t& n, uint64_t value) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (count) out[n++] = digits[--count];
}

void put_text(char* out, size_t& n, const char* text) {
    while (*text) out[n++] = *text++;
}

// What a crash or an early exit leaves: the snapshot and a line saying why it ended there.
void write_snapshot(const char* why, int signal_number) {
    const Snapshot* s = g_published.load(std::memory_order_acquire);
    if (!s || g_fd < 0) return;
    char note[160];
    size_t n = 0;
    put_text(note, n, "# the recording ended here, after frame ");
    put_number(note, n, s->frames);
    put_text(note, n, ": ");
    put_text(note, n, why);
    if (signal_number) put_number(note, n, static_cast<uint64_t>(signal_number));
    note[n++] = '\n';
    uint64_t at = s->base;
    write_at(g_buffer, s->committed, at);
    at += s->committed;
    write_at(s->tail, s->tail_size, at);
    at += s->tail_size;
    write_at(note, n, at);
    at += n;
    if (ftruncate(g_fd, static_cast<off_t>(at)) != 0) return;
}

#ifndef __EMSCRIPTEN__
// Faults and aborts end the process whoever else handles them; the requests to stop may be
// taken by a handler of the program's (SDL's turns SIGINT and SIGTERM into a close, and the
// recording then ends as on any close): those are armed once the first frame is whole,
// after the window (and SDL) started, and written only where nobody else takes them.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
constexpr int kFirstStopRequest = 5;  // SIGTERM on
struct sigaction g_previous[kSignalCount];
bool g_armed[kSignalCount];
bool g_armed_stops = false;                  // the stop requests are armed for this recording
alignas(16) char g_signal_stack[64 * 1024];  // a stack overflow still gets its frames written

pthread_t g_game_thread;  // the thread that records

// Writes the file, then hands the signal to whoever had it before (the default: the
// process ends as it would have; a sanitizer: its report). A signal sent from outside
// (kill) may land on any thread, such as the audio device's: it is passed to the thread
// that records, which is stopped where it is, so the file ends where the game stood.
void on_fatal_signal(int signal_number, siginfo_t* info, void*) {
    if (info && info->si_code <= 0 && !pthread_equal(pthread_self(), g_game_thread)) {
        pthread_kill(g_game_thread, signal_number);
        return;
    }
    int i = 0;
    while (i < kSignalCount && kFatalSignals[i] != signal_number) ++i;
    if (i == kSignalCount) return;
    const bool taken = i >= kFirstStopRequest && g_previous[i].sa_handler != SIG_DFL;
    if (!g_ending && !taken) {
        g_ending = 1;
        write_snapshot("signal ", signal_number);
    }
    if (g_armed[i]) sigaction(signal_number, &g_previous[i], nullptr);
    g_armed[i] = false;
    raise(signal_number);
}

void arm(int first, int last) {
    for (int i = first; i < last; ++i) {
        g_armed[i] = false;
        struct sigaction previous;
        if (sigaction(kFatalSignals[i], nullptr, &previous) != 0) continue;
        if (previous.sa_handler == SIG_IGN) continue;  // ignored by whoever started us: left so
        if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction == on_fatal_signal) continue;  // armed
        struct sigaction ours = {};
        ours.sa_sigaction = on_fatal_signal;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_ONSTACK | SA_SIGINFO;
        if (sigaction(kFatalSignals[i], &ours, &g_previous[i]) == 0) g_armed[i] = true;
    }
}

void arm_stop_requests() {
    if (!g_armed_stops) arm(kFirstStopRequest, kSignalCount);
    g_armed_stops = true;
}

void arm_signals() {
    g_game_thread = pthread_self();
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t ours = {};
        ours.ss_sp = g_signal_stack;
        ours.ss_size = sizeof g_signal_stack;
        sigaltstack(&ours, nullptr);
    }
    for (bool& armed : g_armed) armed = false;
    arm(0, kFirstStopRequest);
}

void disarm_signals() {
    for (int i = 0; i < kSignalCount; ++i)
        if (g_armed[i]) sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    for (bool& armed : g_armed) armed = false;
    g_armed_stops = false;
}
#else
void arm_signals() {}
void arm_stop_requests() {}
void disarm_signals() {}
#endif

void on_exit() {
    if (g_fd >= 0 && !g_ending) {
        g_ending = 1;
        write_snapshot("the program exited", 0);
    }
}

void write_pending() {
    if (g_size > g_synced && !write_at(g_buffer + g_synced, g_size - g_synced, g_base + g_synced))
        note_failure();
    g_synced = g_size;
    if (!write_at(g_tail, g_tail_size, g_base + g_size)) note_failure();
}

}  // namespace

bool open(const std::string& path, std::string& error) {
    abandon();
    g_file = std::fopen(path.c_str(), "wbe");
    if (!g_file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    g_fd = fileno(g_file);
    g_path = path;
    g_failed = false;
    g_base = g_size = g_synced = g_tail_size = 0;
    g_frames = 0;
    g_commits = 0;
    g_ending = 0;
    publish();
    arm_signals();
    if (!g_exit_handler) g_exit_handler = std::atexit(on_exit) == 0;
    return true;
}

void append(const char* text, size_t size) {
    if (g_fd < 0) return;
    if (g_size + size > kBuffer) {  // only a frame longer than kFrameRoom gets here
        write_pending();
        g_base += g_size;
        g_size = g_synced = 0;
        publish();
    }
    if (size > kBuffer) {  // never from the recorder, whose frames stay within kFrameRoom
        g_failed = true;
        g_errno = EFBIG;
        return;
    }
    std::memcpy(g_buffer + g_size, text, size);
    g_size += size;
}

void set_tail(const char* text, size_t size) {
    g_tail_size = size < kTailRoom ? size : kTailRoom;
    std::memcpy(g_tail, text, g_tail_size);
}

void commit(uint64_t frames) {
    if (g_fd < 0) return;
    if (frames == 1) arm_stop_requests();
    g_frames = frames;
    publish();
    if (++g_commits % kSyncEvery == 0) write_pending();
    // Room for the next frame, made between frames: the snapshot then stays true throughout.
    if (kBuffer - g_size < kFrameRoom) {
        write_pending();
        g_base += g_size;
        g_size = g_synced = 0;
        publish();
    }
}

bool close(std::string& error) {
    if (g_fd < 0) return true;
    disarm_signals();
    write_pending();
    const uint64_t end = g_base + g_size + g_tail_size;
    if (ftruncate(g_fd, static_cast<off_t>(end)) != 0) note_failure();
    g_published.store(nullptr);
    if (std::fclose(g_file) != 0) note_failure();
    g_file = nullptr;
    g_fd = -1;
    if (g_failed) error = "cannot write " + g_path + ": " + std::strerror(g_errno);
    return !g_failed;
}

void abandon() {
    if (g_fd < 0) return;
    disarm_signals();
    g_published.store(nullptr);
    std::fclose(g_file);
    g_file = nullptr;
    g_fd = -1;
}

}  // namespace tublo::demo::file
