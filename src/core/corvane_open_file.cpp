/*
 * Opens user-named files for reading as stdio streams: the path is opened without following a
 * final symbolic link and without blocking, checked with fstat on the open descriptor to be a
 * regular file, then set back to blocking. /dev/stdin can instead stand for a duplicate of
 * standard input. Every failure closes what it opened and returns null with a static reason text.
 */
#include "corvane_open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr char standard_input_name[] = "/dev/stdin";
constexpr char symbolic_link_refused[] = "a symbolic link, which TALO does not follow";

// On fdopen failure the descriptor is closed here; on success the stream owns it.
FILE* stream_of(int fd, const char** reason) {
    FILE* stream = fdopen(fd, "r");
    if (!stream) {
        *reason = std::strerror(errno);
        close(fd);
    }
    return stream;
}

FILE* open_standard_input(const char** reason) {
    struct stat info {};
    if (fstat(STDIN_FILENO, &info) != 0) {
        *reason = std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) && !isatty(STDIN_FILENO)) {
        *reason = "not a regular file, a pipe or a terminal";
        return nullptr;
    }
    // Duplicates standard input with close-on-exec, so closing the returned stream leaves
    // descriptor 0 open.
    int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return nullptr;
    }
    return stream_of(fd, reason);
}
}  // namespace

const char* ss_open_failure(const char* name, int error) {
    struct stat info {};
    // O_NOFOLLOW reports a final symbolic link as ELOOP; lstat tells that case apart from a
    // genuine loop.
    if (error == ELOOP && lstat(name, &info) == 0 && S_ISLNK(info.st_mode)) return symbolic_link_refused;
    return std::strerror(error);
}

FILE* ss_open_for_reading(const char* name, const char** reason, bool standard_input) {
    if (standard_input && std::strcmp(name, standard_input_name) == 0) return open_standard_input(reason);
    // Not blocking: opening a FIFO would otherwise wait for a writer.
    int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = ss_open_failure(name, errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        *reason = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    // Checked on the descriptor rather than on the name, so the file tested is the one that was
    // opened.
    if (!S_ISREG(info.st_mode)) {
        *reason = "not a regular file";
        close(fd);
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    // O_NONBLOCK served only the open; reads are to block normally.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *reason = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    return stream_of(fd, reason);
}
