#include "EMClientAPIDebug.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "EMClientAPIErrors.h"
#include "EMClientAPISeams.h"

int gnDebugMode = 0;
SString gstrDebugFilename;
SString gstrOldDebugFilename;
int gnFileSize = 0;

int gnTNGDebugMode = 0;
SString gstrTNGDebugFilename;
SString gstrTNGOldDebugFilename;
int gnTNGFileSize = 0;

int gnTNGDebugBusy = 0;

namespace {

constexpr const char* kDefaultFile = "/tmp/EMClientAPIDebug.txt";
constexpr int kDefaultSize = 5000000;
constexpr int kSmallestSize = 500;

// Decimal value of an environment setting, clamped to int (atoi has no
// defined result on overflow).
int env_int(const char* text) {
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// What last kept the log from working as set, until a caller reads it.
int g_status = 0;
char g_problem[1024] = {};

void note(int code, const char* format, const char* name, const char* reason) {
    g_status = code;
    std::snprintf(g_problem, sizeof g_problem, format, name, reason);
}

// Opens the log for appending. Refuses a symbolic link (O_NOFOLLOW), anything
// but a plain file, a file of another user and a file with other names (a
// planted link would let its owner read the credentials we write); a file we
// own that is readable by others is made private. -1 on refusal, with why.
int open_log(const char* name, const char*& why) {
    int fd = ::open(name, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return -1;
    }
    struct stat st {};
    why = nullptr;
    if (::fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = "it is not a plain file";
    else if (st.st_uid != ::geteuid())
        why = "it belongs to another user";
    else if (st.st_nlink != 1)
        why = "it has other names (hard links)";
    if (why != nullptr) {
        ::close(fd);
        return -1;
    }
    if ((st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
    return fd;
}

int open_failed(const char* name, const char* why) {
    note(EMCLIENTAPI_OPENDEBUGFILE_ERROR, "Cannot open the debug log %s: %s; nothing is logged", name, why);
    return EMCLIENTAPI_OPENDEBUGFILE_ERROR;
}

off_t file_size(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

void write_all(int fd, iovec* parts, int count) {
    while (count > 0) {
        ssize_t done = ::writev(fd, parts, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            return;
        }
        while (count > 0 && static_cast<size_t>(done) >= parts->iov_len) {
            done -= static_cast<ssize_t>(parts->iov_len);
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + done;
            parts->iov_len -= static_cast<size_t>(done);
        }
    }
}

constexpr const char* kMask = EMClientAPILogMask;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

bool starts_with_ci(const char* p, const char* word) { return ::strncasecmp(p, word, std::strlen(word)) == 0; }

bool line_end(char c) { return c == '\r' || c == '\n' || c == '\0'; }

const char* end_of_line(const char* p) {
    while (!line_end(*p)) ++p;
    return p;
}

// A stretch of the text that the log shows as the mask.
struct Secret {
    size_t from;
    size_t to;
};

// The credentials of each "Authorization:" header line: what follows the
// scheme word, or the whole value when there is none. A Basic code longer
// than 76 characters goes on over lines of its own, which go with it.
void find_authorizations(const char* text, std::vector<Secret>& found) {
    constexpr char kField[] = "authorization:";
    for (const char* at = ::strcasestr(text, kField); at != nullptr; at = ::strcasestr(at + 1, kField)) {
        if (at != text && at[-1] != '\n') continue;  // not a header line
        const char* p = at + sizeof kField - 1;
        while (*p == ' ' || *p == '\t') ++p;
        const char* word = p;
        while (*word != ' ' && *word != '\t' && !line_end(*word)) ++word;
        const char* from = p;
        if (*word == ' ' || *word == '\t') {
            from = word;
            while (*from == ' ' || *from == '\t') ++from;
        }
        const char* to = end_of_line(from);
        for (;;) {
            const char* next = to;
            if (*next == '\r') ++next;
            if (*next != '\n') break;
            ++next;
            size_t run = std::strspn(next, kBase64);
            if (run == 0 || !line_end(next[run])) break;
            to = next + run;
        }
        if (to > from) found.push_back({static_cast<size_t>(from - text), static_cast<size_t>(to - text)});
    }
}

// Where word (in any case) first starts on p's line, from p on; null when
// the line ends first.
const char* find_on_line(const char* p, const char* word) {
    size_t n = std::strlen(word);
    for (; !line_end(*p); ++p)
        if (::strncasecmp(p, word, n) == 0) return p;
    return nullptr;
}

// The content of each password element, in either dialect and in the
// escaped form a bridge payload takes: <UserPassword ...>, <userpassword>,
// &lt;userpassword&gt;. Without its closing tag the rest of the line goes. A
// password never spans lines, so no search passes a line's end, and each
// goes on after the last: a reply full of opening tags costs one pass.
void find_passwords(const char* text, std::vector<Secret>& found) {
    constexpr char kName[] = "userpassword";
    constexpr size_t kNameSize = sizeof kName - 1;
    for (const char* at = ::strcasestr(text, kName); at != nullptr;) {
        const char* after = at + kNameSize;
        const char* next = after;
        bool plain = at - text >= 1 && at[-1] == '<';
        bool escaped = !plain && at - text >= 4 && starts_with_ci(at - 4, "&lt;");
        // Not a closing tag, nor an element whose name only starts so.
        bool opening = (plain || escaped) && (*after == '>' || *after == ' ' || *after == '\t' || *after == '/' ||
                                              (escaped && *after == '&'));
        if (opening) {
            const char* close = find_on_line(after, escaped ? "&gt;" : ">");
            if (close == nullptr) {
                next = end_of_line(after);  // no tag can end on this line
            } else if (close[-1] != '/') {  // an empty element has nothing to hide
                const char* from = close + (escaped ? 4 : 1);
                const char* to = find_on_line(from, escaped ? "&lt;/userpassword" : "</userpassword");
                if (to == nullptr) to = end_of_line(from);
                if (to > from) found.push_back({static_cast<size_t>(from - text), static_cast<size_t>(to - text)});
                next = to;
            }
        }
        at = ::strcasestr(next, kName);
    }
}

// The text as the log shows it, each credential replaced by the mask: false
// (masked untouched) when the text holds none.
bool mask_credentials(const char* text, std::string& masked) {
    std::vector<Secret> found;
    find_authorizations(text, found);
    find_passwords(text, found);
    if (found.empty()) return false;
    std::sort(found.begin(), found.end(), [](const Secret& a, const Secret& b) { return a.from < b.from; });
    size_t done = 0;
    for (const Secret& s : found) {
        if (s.to <= done) continue;  // inside one already masked
        size_t from = s.from > done ? s.from : done;
        masked.append(text + done, from - done);
        if (from == s.from) masked += kMask;
        done = s.to;
    }
    masked += text + done;
    return true;
}

}  // namespace

void EMClientAPISetDebugMode(int level, const char* fileName) {
    gnDebugMode = level;
    if (fileName != nullptr) gstrDebugFilename = fileName;
}

void EMClientAPITNGSetDebugMode(int level, const char* fileName) {
    gnTNGDebugMode = level;
    if (fileName != nullptr) gstrTNGDebugFilename = fileName;
    EMClientAPISetDebugMode(level, fileName);
}

int EMClientAPIWriteDebugFile(const char* text) {
    if (const char* name = std::getenv("FILE_NAME")) gstrDebugFilename = name;
    if (const char* size = std::getenv("FILE_SIZE")) gnFileSize = env_int(size);
    if (const char* level = std::getenv("LOG_LEVEL")) gnDebugMode = env_int(level);

    if (gnDebugMode == 0) return EMCLIENTAPI_SUCCESS;
    if ((gnDebugMode != 1 && gnDebugMode != 2) || text == nullptr) return EMCLIENTAPI_INVALIDPARAMETER_ERROR;
    if (gstrDebugFilename.IsEmpty()) gstrDebugFilename = kDefaultFile;
    if (gnFileSize == 0) gnFileSize = kDefaultSize;
    // Checked before the file is touched, so a refused write creates nothing.
    if (gnFileSize < kSmallestSize) return EMCLIENTAPI_INVALIDPARAMETER_ERROR;
    gstrOldDebugFilename = gstrDebugFilename + ".old";

    // A log is read by more people than the password's owner: no
    // credential reaches it, whatever the caller passes.
    std::string masked;
    try {
        if (mask_credentials(text, masked)) text = masked.c_str();
    } catch (const std::bad_alloc&) {
        return EMCLIENTAPI_ALLOCATION_ERROR;  // nothing written rather than the text in clear
    }

    const char* name = gstrDebugFilename.GetBufferPointer();
    const char* old_name = gstrOldDebugFilename.GetBufferPointer();
    if (name == nullptr || old_name == nullptr) return EMCLIENTAPI_ALLOCATION_ERROR;
    const char* why = nullptr;
    int fd = open_log(name, why);
    if (fd < 0) return open_failed(name, why);

    int result = EMCLIENTAPI_SUCCESS;
    if (file_size(fd) > gnFileSize) {
        ::close(fd);
        // rename() replaces whatever stands at the old name, a planted link
        // included, without following it.
        ::unlink(old_name);
        bool rotated = ::rename(name, old_name) == 0;
        int rename_error = errno;
        fd = open_log(name, why);
        if (fd < 0) return open_failed(name, why);
        if (!rotated) {
            // Something we may not replace stands at the old name (another
            // user's file in /tmp, a directory). The limit still holds: the
            // log starts again empty.
            if (::ftruncate(fd, 0) != 0) {
                ::close(fd);
                return open_failed(name, std::strerror(errno));
            }
            note(EMCLIENTAPI_ROTATEDEBUGFILE_ERROR,
                 "Cannot rotate the debug log: %s cannot be replaced (%s); the log is emptied instead", old_name,
                 std::strerror(rename_error));
            result = EMCLIENTAPI_ROTATEDEBUGFILE_ERROR;
        }
    }

    time_t now = EMClientAPINow();
    char stamp[64];
    const char* when = ::ctime_r(&now, stamp);
    iovec parts[4];
    int count = 0;
    auto add = [&](const char* p, size_t n) { parts[count++] = iovec{const_cast<char*>(p), n}; };
    if (when != nullptr) {
        add(when, std::strlen(when));
        add("\n", 1);
    } else {
        add("Time Null\n", 10);
    }
    add(text, std::strlen(text));
    add("\n", 1);
    write_all(fd, parts, count);
    ::close(fd);
    return result;
}

int EMClientAPIDebugLogStatus(char* text, int size) {
    int code = g_status;
    if (text != nullptr && size > 0) std::snprintf(text, static_cast<size_t>(size), "%s", code != 0 ? g_problem : "");
    g_status = 0;
    g_problem[0] = '\0';
    return code;
}

int EMClientAPIWriteDebugFile(const SString& text) {
    if (gnDebugMode == 0) return EMCLIENTAPI_SUCCESS;
    return EMClientAPIWriteDebugFile(text.GetBufferPointer());
}

int EMClientAPITNGWriteDebugFile(const char* text) {
    while (gnTNGDebugBusy != 0) EMClientAPISleepSeconds(1);
    gnTNGDebugBusy = 1;
    int rc = EMClientAPIWriteDebugFile(text);
    gnTNGDebugBusy = 0;
    return rc;
}

int EMClientAPITNGDebugLog(const char* text) {
    if (gnTNGDebugMode == 0) return EMCLIENTAPI_SUCCESS;
    return EMClientAPITNGWriteDebugFile(text);
}

int EMClientAPITNGDebugLog(const SString& text) { return EMClientAPITNGDebugLog(text.GetBufferPointer()); }

void EMClientAPILogAt(int level, const char* line, const SString* text) {
    if (gnDebugMode < level || gnDebugMode == 0) return;
    EMClientAPIWriteDebugFile(line);
    if (text != nullptr) EMClientAPIWriteDebugFile(*text);
}

void EMClientAPITNGLogAt(int level, const char* line, const SString* text) {
    if (gnTNGDebugMode < level || gnTNGDebugMode == 0) return;
    EMClientAPITNGWriteDebugFile(line);
    if (text != nullptr && text->GetBufferPointer() != nullptr) EMClientAPITNGWriteDebugFile(text->GetBufferPointer());
}
