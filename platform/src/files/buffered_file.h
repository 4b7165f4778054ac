// One file the game opened with _open or _lopen, read through a buffer of its own. The
// settings and level readers ask for one byte per _read; going to the C library's stream
// for each cost 30 ns a byte and more, from the buffer it is a few. The bytes come exactly
// as reading the file straight would give them, in the same order: text mode drops every
// carriage return and ends the data at a 0x1A byte, binary mode gives them as they are.
// Used by files.cpp only, on the game's thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tublo::files {

// Bytes taken from the disk at a time. A binary read at least this large, with the buffer
// empty, goes straight into the caller's memory (a bitmap's pixels, read in one call).
constexpr size_t kReadAhead = 16384;
// Only a file at least this large is asked where its holes are: a small one has none worth
// the questions on every open (the game opens levels.dat for every level).
constexpr size_t kHolesWorthAsking = 16 * kReadAhead;

class alignas(64) BufferedFile {
public:
    // Opens `path` for reading, a regular file only (regular_file.h), with `buffer`
    // (kReadAhead bytes, the caller's, untouched after close) as its buffer. False when it
    // cannot be opened.
    bool open(const char* path, bool text, unsigned char* buffer);
    // Opens a made-up file (views.h) whose bytes are `bytes`, read from memory like a disk
    // file is read; always true.
    bool open_memory(std::string bytes, bool text, unsigned char* buffer);
    void close();
    bool is_open() const { return fd_ >= 0 || in_memory_; }

    // _read: up to `count` bytes into `out`; fewer only at the end of the data (never
    // because the bytes seen were all carriage returns); -1 when the file is not open,
    // `out` is null with a count, `count` is above INT_MAX, or nothing came and the file
    // reported an error.
    int read(unsigned char* out, unsigned int count) {
        // The game's one-byte reads, while the buffer has bytes for them.
        if (count == 1 && next_ < stop_ && out) {
            *out = *next_++;
            return 1;
        }
        return read_more(out, count);
    }

private:
    int read_more(unsigned char* out, unsigned int count);
    bool refill();
    size_t take(unsigned char* into, size_t most);
    size_t zeros_here(size_t most);

    // What the buffer holds for the caller: in text mode already without carriage returns
    // and cut at a 0x1A, so every byte in it is handed out as it is. First in the object,
    // which is kept small (the buffer lives elsewhere), so the game's reads find them with
    // little work.
    unsigned char* next_ = nullptr;
    unsigned char* stop_ = nullptr;
    unsigned char* bytes_ = nullptr;  // the buffer, kReadAhead bytes
    int fd_ = -1;
    bool text_ = false;
    bool ended_ = false;       // text mode met a 0x1A byte: nothing after it is ever read
    bool failed_ = false;      // a read failed: what the C library's error flag was
    int64_t offset_ = 0;       // where the next bytes come from
    int64_t data_until_ = 0;   // [offset_, this) is known to hold data
    int64_t zeros_until_ = 0;  // [offset_, this) is known to be a hole
    bool in_memory_ = false;   // a made-up file: its bytes are `held_`, not a descriptor's
    std::string held_;
};

}  // namespace tublo::files
