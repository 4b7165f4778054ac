// The game's file reading: the C runtime's _open/_read/_close (text mode drops every
// carriage return and stops at a 0x1A byte; binary mode reads bytes as they are) and the
// old _lopen/_lread/_lclose (always bytes as they are). Reading only. Both share one fixed
// table of 32 open files; handles start at 3, after the standard streams, as on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <string>

#include "files/files.h"
#include "files/resolve.h"
#include "files/views.h"
#include "win32/win32.h"

namespace tublo::files {
namespace {

constexpr int kFirstHandle = 3;
constexpr int kMaxOpen = 32;
constexpr int kTextEnd = 0x1A;  // Ctrl-Z: the end of a text file's data for the runtime
// The runtime's flags that would create, truncate or append: all of them write.
constexpr int kWritingFlags = 0x0008 | 0x0100 | 0x0200 | 0x0400;  // _O_APPEND _O_CREAT _O_TRUNC _O_EXCL

struct OpenFile {
    std::FILE* file = nullptr;
    bool text = false;
    bool ended = false;  // a 0x1A byte was read: later reads report the end
    std::string held;    // a view's bytes, which `file` reads from memory
};

OpenFile g_files[kMaxOpen];

// The file behind `name`: a view's bytes (views.h), kept in `held` and read from memory (an
// empty one is an empty temporary file), or what the search path finds on disk.
std::FILE* open_named(const char* name, std::string* held) {
    if (const ViewBytes* view = view_for(name)) {
        std::optional<std::string> bytes = (*view)();
        if (!bytes) return nullptr;
        *held = std::move(*bytes);
        return held->empty() ? std::tmpfile() : fmemopen(held->data(), held->size(), "rb");
    }
    // Only files: Windows refuses to open a folder.
    const std::optional<std::string> path = resolve_existing(name, Entry::kFile);
    return path ? std::fopen(path->c_str(), "rb") : nullptr;
}

int open_for_reading(const char* name, bool text) {
    for (int i = 0; i < kMaxOpen; ++i) {
        OpenFile& slot = g_files[i];
        if (slot.file) continue;
        // Opened in its slot: a view's FILE reads the slot's own copy of the bytes.
        slot.file = open_named(name, &slot.held);
        if (!slot.file) {
            slot = OpenFile{};
            return -1;
        }
        slot.text = text;
        slot.ended = false;
        return kFirstHandle + i;
    }
    return -1;  // EMFILE
}

OpenFile* lookup(int handle) {
    int i = handle - kFirstHandle;
    return i >= 0 && i < kMaxOpen && g_files[i].file ? &g_files[i] : nullptr;
}

int close_handle(int handle) {
    OpenFile* f = lookup(handle);
    if (!f) return -1;
    std::fclose(f->file);
    *f = OpenFile{};
    return 0;
}

// Fills as much of `buffer` as the file can, so that a short count means the end of the
// data (a read never returns 0 just because the bytes it saw were all carriage returns).
// Text bytes are compacted in place: the write position never passes the read position.
int read_handle(int handle, void* buffer, unsigned int count) {
    OpenFile* f = lookup(handle);
    if (!f || (!buffer && count) || count > INT_MAX) return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    if (!f->text) {
        size_t n = std::fread(out, 1, count, f->file);
        return n == 0 && std::ferror(f->file) ? -1 : static_cast<int>(n);
    }
    unsigned int kept = 0;
    while (kept < count && !f->ended) {
        size_t n = std::fread(out + kept, 1, count - kept, f->file);
        if (n == 0) break;
        const unsigned char* in = out + kept;
        for (size_t i = 0; i < n; ++i) {
            if (in[i] == kTextEnd) {
                f->ended = true;
                break;
            }
            if (in[i] != '\r') out[kept++] = in[i];
        }
    }
    return kept == 0 && std::ferror(f->file) ? -1 : static_cast<int>(kept);
}

}  // namespace

void close_every_file() {
    for (OpenFile& f : g_files)
        if (f.file) {
            std::fclose(f.file);
            f = OpenFile{};
        }
}

}  // namespace tublo::files

using namespace tublo::files;

int _open(const char* filename, int oflag, ...) {
    if ((oflag & 3) != _O_RDONLY || (oflag & kWritingFlags)) {
        tublo::say_unsupported("_open: writing files");
        return -1;
    }
    if ((oflag & _O_TEXT) && (oflag & _O_BINARY)) return -1;  // EINVAL
    return open_for_reading(filename, !(oflag & _O_BINARY));
}

int _read(int fd, void* buffer, unsigned int count) { return read_handle(fd, buffer, count); }

int _close(int fd) { return close_handle(fd); }

HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite) {
    if ((iReadWrite & 3) != OF_READ) {
        tublo::say_unsupported("_lopen: writing files");
        return HFILE_ERROR;
    }
    int handle = open_for_reading(lpPathName, false);
    return handle < 0 ? HFILE_ERROR : handle;
}

UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes) {
    int n = read_handle(hFile, lpBuffer, uBytes);
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

HFILE WINAPI _lclose(HFILE hFile) { return close_handle(hFile) < 0 ? HFILE_ERROR : 0; }
