// Reading a game file through its own buffer (see buffered_file.h). Text mode's rules are
// applied to a whole block as it arrives. A hole in a sparse file reads as zero bytes: the
// buffer is filled with them here instead of asking the kernel, which would make and clear
// a page for every 4 KiB of nothing (a huge sparse file is what a hostile disk offers).
#include "files/buffered_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <utility>

#include "files/posix_fcntl.h"
#include "files/regular_file.h"

namespace tublo::files {
namespace {

constexpr unsigned char kTextEnd = 0x1A;  // Ctrl-Z: the end of a text file's data
constexpr int64_t kEverything = std::numeric_limits<int64_t>::max();

// Moves the bytes of [begin, end) that are not carriage returns to its front, in order;
// the end of what is kept.
unsigned char* drop_carriage_returns(unsigned char* begin, unsigned char* end) {
    auto* kept = static_cast<unsigned char*>(std::memchr(begin, '\r', static_cast<size_t>(end - begin)));
    if (!kept) return end;
    for (unsigned char* from = kept + 1; from < end;) {
        auto* cr = static_cast<unsigned char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)));
        unsigned char* piece_end = cr ? cr : end;
        std::memmove(kept, from, static_cast<size_t>(piece_end - from));
        kept += piece_end - from;
        from = piece_end + 1;
    }
    return kept;
}

}  // namespace

bool BufferedFile::open(const char* path, bool text, unsigned char* buffer) {
    close();
    int64_t size = 0;
    fd_ = open_regular_file(path, O_RDONLY | O_CLOEXEC, &size);
    if (fd_ < 0) return false;
    if (size < static_cast<int64_t>(kHolesWorthAsking)) data_until_ = kEverything;
    bytes_ = buffer;
    text_ = text;
    return true;
}

bool BufferedFile::open_memory(std::string bytes, bool text, unsigned char* buffer) {
    close();
    held_ = std::move(bytes);
    in_memory_ = true;
    bytes_ = buffer;
    text_ = text;
    return true;
}

void BufferedFile::close() {
    if (fd_ >= 0) ::close(fd_);
    *this = BufferedFile();
}

// How many of the next `most` bytes lie in a hole (0: data, the end, or a file system that
// cannot tell). What the file held was learnt from the kernel once per stretch.
size_t BufferedFile::zeros_here(size_t most) {
#if !defined(SEEK_DATA) || !defined(SEEK_HOLE)
    data_until_ = kEverything;  // a system that cannot tell (the browser's file system)
#endif
    if (offset_ >= zeros_until_ && offset_ >= data_until_) {
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
        const off_t data = ::lseek(fd_, static_cast<off_t>(offset_), SEEK_DATA);
        if (data > offset_) {
            zeros_until_ = data;
        } else if (data == offset_) {
            const off_t hole = ::lseek(fd_, static_cast<off_t>(offset_), SEEK_HOLE);
            data_until_ = hole > offset_ ? hole : kEverything;
        } else if (errno == ENXIO) {  // no data from here on: a hole to the end, or the end
            struct stat st;
            if (::fstat(fd_, &st) == 0 && st.st_size > offset_)
                zeros_until_ = st.st_size;
            else
                data_until_ = offset_ + 1;  // the end: let the read say so
        } else {
            data_until_ = kEverything;  // no holes to be told of: read it all
        }
#endif
    }
    if (offset_ >= zeros_until_) return 0;
    return static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(most), zeros_until_ - offset_));
}

// Up to `most` bytes from the file at offset_ into `into`: 0 at the end or on an error.
size_t BufferedFile::take(unsigned char* into, size_t most) {
    if (in_memory_) {
        const size_t at = static_cast<size_t>(offset_);
        if (at >= held_.size()) return 0;
        const size_t n = std::min(most, held_.size() - at);
        std::memcpy(into, held_.data() + at, n);
        offset_ += static_cast<int64_t>(n);
        return n;
    }
    size_t n = zeros_here(most);
    if (n > 0) {
        std::memset(into, 0, n);
    } else {
        ssize_t got;
        do got = ::pread(fd_, into, most, static_cast<off_t>(offset_));
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            failed_ = true;
            return 0;
        }
        n = static_cast<size_t>(got);
    }
    offset_ += static_cast<int64_t>(n);
    return n;
}

// Takes the next block; false at the end of the data or on an error. A text block of
// nothing but carriage returns leaves nothing to hand out: the next one is taken.
bool BufferedFile::refill() {
    while (!ended_) {
        const size_t n = take(bytes_, kReadAhead);
        if (n == 0) return false;
        unsigned char* end = bytes_ + n;
        if (text_) {
            if (auto* z = static_cast<unsigned char*>(std::memchr(bytes_, kTextEnd, n))) {
                end = z;
                ended_ = true;
            }
            end = drop_carriage_returns(bytes_, end);
        }
        next_ = bytes_;
        stop_ = end;
        if (next_ < stop_) return true;
    }
    return false;
}

int BufferedFile::read_more(unsigned char* out, unsigned int count) {
    if (!is_open() || (!out && count) || count > INT_MAX) return -1;
    unsigned int got = 0;
    while (got < count) {
        if (next_ == stop_) {
            if (!text_ && count - got >= kReadAhead) {
                // A large binary read: straight into the caller's memory, no copy in between.
                for (size_t n; got < count && (n = take(out + got, count - got)) > 0;)
                    got += static_cast<unsigned int>(n);
                break;
            }
            if (!refill()) break;
        }
        const size_t n = std::min<size_t>(count - got, static_cast<size_t>(stop_ - next_));
        std::memcpy(out + got, next_, n);
        next_ += n;
        got += static_cast<unsigned int>(n);
    }
    return got == 0 && failed_ ? -1 : static_cast<int>(got);
}

}  // namespace tublo::files
