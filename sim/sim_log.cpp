/*
 * Writes a log of wire traffic that several threads share. open creates or empties the file and
 * swaps it in; write and write_extra choose the arrow and kind words for append, which formats one
 * entry and writes it whole under the mutex. Before a successful open, every entry is dropped.
 */
#include "sim_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace talosim {

RequestLog::~RequestLog() {
    if (fd_ >= 0) ::close(fd_);
}

bool RequestLog::open(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // The mode given to open applies only to a newly created file, so fchmod makes an existing one
    // private too; a FIFO or device is refused here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fchmod(fd, 0600) != 0) {
        error = path + ": not a regular file that can be made private";
        ::close(fd);
        return false;
    }
    // The old log is closed only once the new one is ready, so a failed open keeps the previous
    // log.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

void RequestLog::write(std::string_view port, unsigned long connection, bool request, std::string_view bytes) {
    append(request ? ">>> " : "<<< ", port, connection, request ? " request " : " reply ", bytes);
}

void RequestLog::write_extra(std::string_view port, unsigned long connection, std::string_view bytes) {
    append(">>> ", port, connection, " extra ", bytes);
}

void RequestLog::append(std::string_view arrow, std::string_view port, unsigned long connection,
                        std::string_view kind, std::string_view bytes) {
    if (fd_ < 0) return;
    std::string entry(arrow);
    entry += port;
    entry += " #" + std::to_string(connection);
    entry += kind;
    entry += std::to_string(bytes.size()) + "\n";
    entry += bytes;
    entry += "\n";
    std::lock_guard lock(mutex_);
    const char* p = entry.data();
    size_t left = entry.size();
    // Loops over partial writes and retries after EINTR; on any other failure the rest of the
    // entry is lost.
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk must not stop the server
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace talosim
