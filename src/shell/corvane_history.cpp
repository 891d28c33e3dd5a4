#include "corvane_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <utility>

#include "corvane_session.h"

namespace {
// O_NOFOLLOW refuses a link in the last place of the path, O_NONBLOCK keeps
// a FIFO planted there from hanging the prompt; what opens must then be a
// regular file.
int open_regular(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // A file left readable by others is made private again.
    if ((st.st_mode & 077) && st.st_uid == ::geteuid()) ::fchmod(fd, 0600);
    return fd;
}

// Where a value given for PASSWORD starts: after any abbreviation of the
// keyword, as a word of its own, blanks and an "=". npos when none from `from`.
size_t password_value(const std::string& line, size_t from) {
    static const char key[] = "PASSWORD";
    auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t i = from; i < line.size(); ++i) {
        if (i > 0 && word_char(line[i - 1])) continue;
        size_t k = 0;
        while (key[k] && i + k < line.size() && std::toupper(static_cast<unsigned char>(line[i + k])) == key[k]) ++k;
        if (k == 0) continue;
        size_t j = i + k;
        while (j < line.size() && (line[j] == ' ' || line[j] == '\t')) ++j;
        if (j < line.size() && line[j] == '=') return j + 1;
    }
    return std::string::npos;
}

// A line the parser cannot follow may still give a password, typed with a
// slip elsewhere: any abbreviation of PASSWORD, as a word of its own, before
// an "=". Such a line is not recorded rather than risk it.
bool looks_like_password(const std::string& line) { return password_value(line, 0) != std::string::npos; }
}  // namespace

std::string ss_mask_passwords(const std::string& line) {
    std::string out = line;
    for (size_t at = password_value(out, 0); at != std::string::npos; at = password_value(out, at)) {
        while (at < out.size() && (out[at] == ' ' || out[at] == '\t')) ++at;
        size_t end = at;
        if (end < out.size() && out[end] == '"') {
            size_t close = out.find('"', end + 1);
            end = close == std::string::npos ? out.size() : close + 1;
        } else {
            while (end < out.size() && out[end] != ' ' && out[end] != '\t') ++end;
        }
        out.replace(at, end - at, "********");
        at += 8;
    }
    return out;
}

std::string ss_history_path() {
    const char* own = std::getenv("TALO_HISTORY");
    if (own && *own) return own;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.talo_history";
    return {};
}

bool ss_history_keeps(const std::string& line) {
    if (line.find_first_not_of(' ') == std::string::npos) return false;
    // The spelling of the keyword (abbreviated, any case, blanks around "=")
    // is the parser's business, not ours.
    ss_scratch_parse parsed = ss_parse_in_scratch(line.c_str());
    if (parsed.gives_password) return false;
    return parsed.complete || !looks_like_password(line);
}

std::vector<std::string> ss_history_load(const std::string& path) {
    std::vector<std::string> lines;
    if (path.empty()) return lines;
    int fd = open_regular(path, O_RDONLY);
    if (fd < 0) return lines;
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // An older TALO recorded lines giving a password: they are not recalled.
        if (end > start) {
            std::string line = text.substr(start, end - start);
            if (ss_history_keeps(line)) lines.push_back(std::move(line));
        }
        start = end + 1;
    }
    return lines;
}

namespace {
// Keeps the last ss_history_kept lines of the file, through a private file
// beside it renamed over it: a reader never sees half of it.
void trim(const std::string& path) {
    int fd = open_regular(path, O_RDONLY);
    if (fd < 0) return;
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    size_t lines = 0, from = text.size();
    // From the end: where the last ss_history_kept lines begin.
    for (size_t at = text.size(); at > 0; --at) {
        if (text[at - 1] != '\n' || at == text.size()) continue;
        if (++lines == ss_history_kept) {
            from = at;
            break;
        }
    }
    if (lines < ss_history_kept) return;
    std::string temporary = path + ".XXXXXX";
    int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) return;
    const std::string kept = text.substr(from);
    bool ok = ::write(out, kept.data(), kept.size()) == static_cast<ssize_t>(kept.size());
    ok = ::close(out) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) ::unlink(temporary.c_str());
}
}  // namespace

bool ss_history_append(const std::string& path, const std::string& line) {
    if (path.empty()) return false;
    int fd = open_regular(path, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) return false;
    // One write, so two sessions appending at once do not interleave a line.
    std::string record = line + "\n";
    bool ok = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    // A file grown past its limit (by a line at a time, so by 1 over it, or
    // by another program) goes back to its last lines.
    struct stat st{};
    bool long_enough = ::fstat(fd, &st) == 0 && st.st_size > 0;
    ::close(fd);
    if (ok && long_enough) trim(path);
    return ok;
}
