// Opening regular files only, never waiting on the open (see regular_file.h).
#include "files/regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/posix_fcntl.h"

namespace tublo::files {

int open_regular_file(const char* path, int flags, int64_t* size) {
    // O_NONBLOCK lets a pipe with no writer open at once, so the fstat below can refuse it;
    // O_NOCTTY keeps a terminal from becoming the process's controlling one.
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_LARGEFILE);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may itself change errno.
        errno = EACCES;
        return -1;
    }
    // Stored before the fcntl calls, so a later -1 can still leave a size here.
    if (size) *size = static_cast<int64_t>(st.st_size);
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace tublo::files
