/*
 * Makes a private folder under $TMPDIR (or /tmp when unset or empty), keeps its absolute path, and
 * writes fresh files into it. create must succeed before write_file; remove clears the path, so
 * later calls and the destructor do nothing.
 */
#include "corvane_private_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

bool ss_private_dir::create(const char* prefix, std::string& error) {
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || *base == '\0') base = "/tmp";
    // With TMPDIR unset and prefix "talo-rehearsal" this is "/tmp/talo-rehearsal.XXXXXX"; mkdtemp
    // fills the X's in place, hence the writable copy.
    std::string pattern = std::string(base) + "/" + prefix + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes it 0700 whatever the umask.
    if (::mkdtemp(name.data()) == nullptr) {
        error = "cannot make a private folder in " + std::string(base) + ": " + std::strerror(errno);
        return false;
    }
    char absolute[PATH_MAX];
    if (::realpath(name.data(), absolute) == nullptr) {
        error = "cannot resolve " + std::string(name.data()) + ": " + std::strerror(errno);
        ::rmdir(name.data());
        return false;
    }
    path_ = absolute;
    return true;
}

void ss_private_dir::remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    // Errors are dropped, since the destructor calls this.
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

bool ss_private_dir::write_file(const std::string& name, const std::string& text, std::string& error) const {
    std::string path = *this / name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // write may take part of the text; the loop resumes at `done`.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // close can report a delayed write error.
    if (::close(fd) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
