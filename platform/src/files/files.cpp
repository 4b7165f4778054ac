// The game's file reading: the C runtime's _open/_read/_close (text mode drops every
// carriage return and stops at a 0x1A byte; binary mode reads bytes as they are) and the
// old _lopen/_lread/_lclose (always bytes as they are). Reading only. Both share one fixed
// table of 32 open files, each with its read buffer (buffered_file.h); handles start at 3,
// after the standard streams, as on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <optional>
#include <string>

#include "files/buffered_file.h"
#include "files/files.h"
#include "files/resolve.h"
#include "files/views.h"
#include "notice.h"

namespace tublo::files {
namespace {

constexpr int kFirstHandle = 3;
constexpr int kMaxOpen = 32;
// The runtime's flags that would create, truncate or append: all of them write.
constexpr int kWritingFlags = 0x0008 | 0x0100 | 0x0200 | 0x0400;  // _O_APPEND _O_CREAT _O_TRUNC _O_EXCL

BufferedFile g_files[kMaxOpen];
unsigned char g_read_ahead[kMaxOpen][kReadAhead];  // each open file's buffer

// Opens `name` in `slot`: a view's bytes (views.h), read from memory, or what the search
// path finds on disk.
bool open_named(BufferedFile& slot, unsigned char* buffer, const char* name, bool text) {
    if (const ViewBytes* view = view_for(name)) {
        std::optional<std::string> bytes = (*view)();
        return bytes && slot.open_memory(std::move(*bytes), text, buffer);
    }
    // Only files: Windows refuses to open a folder.
    const std::optional<std::string> path = resolve_existing(name, Entry::kFile);
    return path && slot.open(path->c_str(), text, buffer);
}

int open_for_reading(const char* name, bool text) {
    for (int i = 0; i < kMaxOpen; ++i) {
        if (g_files[i].is_open()) continue;
        return open_named(g_files[i], g_read_ahead[i], name, text) ? kFirstHandle + i : -1;
    }
    return -1;  // EMFILE
}

BufferedFile* lookup(int handle) {
    if (handle < kFirstHandle || handle >= kFirstHandle + kMaxOpen) return nullptr;
    BufferedFile& f = g_files[handle - kFirstHandle];
    return f.is_open() ? &f : nullptr;
}

int close_handle(int handle) {
    BufferedFile* f = lookup(handle);
    if (!f) return -1;
    f->close();
    return 0;
}

// The game's one-byte reads come through here: no more checks than the handle's range
// before the buffer (BufferedFile::read checks the rest).
int read_handle(int handle, void* buffer, unsigned int count) {
    if (static_cast<unsigned>(handle) - kFirstHandle >= static_cast<unsigned>(kMaxOpen)) return -1;
    return g_files[handle - kFirstHandle].read(static_cast<unsigned char*>(buffer), count);
}

}  // namespace

void close_every_file() {
    for (BufferedFile& f : g_files) f.close();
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
