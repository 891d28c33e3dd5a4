/*
 * Finds credentials for a manager and reads a password without echo. read_private opens the file
 * without following links and checks type, owner, permissions and size on the open descriptor
 * before reading it. ss_credentials_for splits each line into manager, user and the rest as
 * password, and returns the first line whose manager matches under manager_matches and whose user
 * matches when one is given. ss_prompt_password polls standard input in short steps so that an
 * interrupt is noticed, while quiet_terminal puts the terminal's modes back when its scope ends.
 */
#include "corvane_credentials.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "corvane_interrupt.h"
#include "corvane_output.h"
#include "corvane_seams.h"
#include "corvane_visible.h"

namespace {

// Applied both to the size fstat reports and while reading, in case the file grows in between.
constexpr size_t most_file_bytes = 1 << 20;  // far more than any credentials file

void warn(const std::string& path, const char* reason) {
    std::fprintf(ss_out(), "\nWarning: credentials file %s ignored: %s", ss_visible(path).c_str(), reason);
}

// The file's text, when it is the user's own, private, regular file.
std::optional<std::string> read_private(const std::string& path) {
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps a FIFO from blocking
    // the open; a missing file (ENOENT) is skipped without a warning.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ELOOP) warn(path, "it is a symbolic link");
        else if (errno != ENOENT) warn(path, std::strerror(errno));
        return std::nullopt;
    }
    struct stat st{};
    // The checks run on the descriptor already open, so the file examined is the one that is read.
    const char* refusal = nullptr;
    if (::fstat(fd, &st) != 0)
        refusal = "it cannot be examined";
    else if (!S_ISREG(st.st_mode))
        refusal = "it is not a regular file";
    else if (st.st_uid != ::geteuid())
        refusal = "it is not owned by you";
    else if (st.st_mode & 077)
        refusal = "it has group or other permissions (chmod 600 it)";
    else if (static_cast<unsigned long long>(st.st_size) > most_file_bytes)
        refusal = "it is too large";
    if (refusal) {
        ::close(fd);
        warn(path, refusal);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    // Reading stops at end of file, on a read error, or once the text has passed the cap.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() <= most_file_bytes;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "HOST[:PORT]" of a line against the selected manager: a line without a
// port stands for the host on any port.
bool manager_matches(std::string_view pattern, std::string_view manager) {
    // A "*" pattern matches every manager.
    if (pattern == "*") return true;
    auto host_of = [](std::string_view m) { return m.substr(0, m.find(':')); };
    auto port_of = [](std::string_view m) {
        size_t colon = m.find(':');
        // A name without a port is taken as being on port 12301, so "host:12301" matches a manager
        // selected as "HOST".
        return colon == std::string_view::npos ? std::string_view("12301") : m.substr(colon + 1);
    };
    // Hosts are compared case-insensitively; ports are compared as text.
    if (lower(host_of(pattern)) != lower(host_of(manager))) return false;
    return pattern.find(':') == std::string_view::npos || port_of(pattern) == port_of(manager);
}

// Restores the terminal's modes when the prompt ends, however it ends.
class quiet_terminal {
public:
    explicit quiet_terminal(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &saved_) != 0) return;
        termios quiet = saved_;
        // Only the echo bits are cleared; canonical mode stays on, so input arrives a line at a
        // time.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
        // TCSAFLUSH drops input typed before the prompt. active_ is set only on success, so the
        // destructor restores only modes it changed.
        active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~quiet_terminal() {
        if (active_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    quiet_terminal(const quiet_terminal&) = delete;
    quiet_terminal& operator=(const quiet_terminal&) = delete;
    bool active() const { return active_; }

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

}  // namespace

std::string ss_credentials_path() {
    // A non-empty TALO_CREDENTIALS takes precedence over the HOME path.
    const char* own = std::getenv("TALO_CREDENTIALS");
    if (own && *own) return own;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/talo/credentials";
    return {};
}

std::optional<ss_credential> ss_credentials_for(const std::string& manager, const char* user) {
    std::string path = ss_credentials_path();
    if (path.empty()) return std::nullopt;
    std::optional<std::string> text = read_private(path);
    if (!text) return std::nullopt;
    std::string_view rest = *text;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // A trailing carriage return is dropped, so files with CRLF line ends still parse.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // MANAGER, USER, then the password: the rest of the line, which may hold blanks.
        std::vector<std::string_view> words;
        size_t at = 0;
        // Only the first two words are split off; everything after them is the password.
        while (words.size() < 2) {
            at = line.find_first_not_of(" \t", at);
            if (at == std::string_view::npos) break;
            size_t stop = line.find_first_of(" \t", at);
            words.push_back(line.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at));
            at = stop == std::string_view::npos ? line.size() : stop;
        }
        // Lines whose first word starts with '#' are comments; blank lines and lines with fewer
        // than two words are skipped.
        if (words.empty() || words[0].front() == '#' || words.size() < 2) continue;
        size_t first = line.find_first_not_of(" \t", at);
        if (first == std::string_view::npos) continue;
        std::string_view password = line.substr(first);
        // Trailing blanks are trimmed and inner ones kept: "m u  my pass  " gives "my pass".
        password = password.substr(0, password.find_last_not_of(" \t") + 1);
        if (!manager_matches(words[0], manager)) continue;
        // When a user is given it must match exactly, case included.
        if (user && words[1] != user) continue;
        return ss_credential{std::string(words[1]), std::string(password)};
    }
    return std::nullopt;
}

bool ss_prompt_password(std::string& password, bool& interrupted) {
    interrupted = false;
    // Returns false without prompting unless commands come from stdin and stdin is a terminal.
    if (ss_input_stream() != stdin || !::isatty(STDIN_FILENO)) return false;
    ss_interrupt_scope scope;
    // Pending output is flushed so that it appears before the prompt, which goes to stderr.
    std::fflush(ss_out());
    std::fputs("Password: ", stderr);
    std::fflush(stderr);
    std::string typed;
    bool done = false;
    {
        quiet_terminal quiet(STDIN_FILENO);
        // When echo cannot be turned off, no password is read at all.
        if (!quiet.active()) return false;
        while (!done) {
            if (ss_interrupted()) {
                interrupted = true;
                break;
            }
            pollfd p{STDIN_FILENO, POLLIN, 0};
            // The 100 ms timeout lets the loop check for an interrupt even while nothing is typed.
            int ready = ::poll(&p, 1, 100);
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
            char c = 0;
            ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            // End of input or a read error ends the prompt without a password; a newline or
            // carriage return ends it with one.
            if (n <= 0 || c == '\n' || c == '\r') {
                done = n > 0;
                break;
            }
            // Characters past 4096 are dropped, but reading goes on until the end of the line.
            if (typed.size() < 4096) typed += c;
        }
    }
    std::fputs("\n", stderr);
    if (!done) {
        // The partial input is overwritten before it is discarded.
        std::fill(typed.begin(), typed.end(), '\0');
        return false;
    }
    password = std::move(typed);
    return true;
}
