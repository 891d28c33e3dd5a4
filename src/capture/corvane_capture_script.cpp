#include "corvane_capture_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "corvane_catalogue.h"
#include "corvane_configuration.h"
#include "corvane_confirm.h"
#include "corvane_memory.h"
#include "corvane_open_file.h"
#include "corvane_seams.h"
#include "corvane_text_cleanup.h"
#include "corvane_version.h"
#include "corvane_result.h"

const char* const step_names[ss_capture_step_count] = {"Step1A", "Step1B", "Step1C", "Step2", "Step3"};

ss_capture_script config_script;

namespace {

constexpr char ss_module[] = "corvane_capture_script";
constexpr char start_marker[] = "TALO CAPTURE script checksum start";
constexpr char end_marker[] = "TALO CAPTURE script checksum end: ";
constexpr size_t start_length = sizeof start_marker - 1;
constexpr size_t end_length = sizeof end_marker - 1;

inline uint32_t fold_byte(uint32_t value, unsigned char byte) {
    value ^= byte;
    return (value << 1) | (value >> 31);
}

int write_text(const char* text) { return ss_write_script(text, std::strlen(text)); }

int write_comment(const char* text) {
    return write_text("! ") || write_text(text) || write_text("\n");
}

void print_write_failure(int error) {
    std::fprintf(ss_out(), "\nError: Cannot write ouput file.  Error detected:\n       %s", std::strerror(error));
}

void print_stream_error() { std::fprintf(ss_out(), "\nError: Input stream error:\n       %s", std::strerror(errno)); }

// Whether the command loop would run a line, judged as the loop judges it:
// trailing blanks, control characters and 8-bit bytes are cut, then a line
// that is empty or whose first non-blank is "!" is skipped.
struct run_judge {
    bool leading = true, comment = false, real = false;
    void feed(int c) {
        auto byte = static_cast<unsigned char>(c == '\0' ? '\x7f' : c);  // as the reader takes a NUL
        if (leading) {
            if (byte == ' ') return;
            leading = false;
            comment = byte == '!';
        }
        if (static_cast<signed char>(byte) > 32) real = true;
    }
    bool runs() const { return !leading && !comment && real; }
};

// Reads the first `limit` bytes of the next line into `prefix` (stopping
// after a line feed): the count read, 0 at the end of the stream.
size_t read_prefix(FILE* stream, char* prefix, size_t limit, run_judge& judge) {
    size_t n = 0;
    int c;
    while (n < limit && (c = std::getc(stream)) != EOF) {
        prefix[n++] = static_cast<char>(c);
        if (c == '\n') break;
        judge.feed(c);
    }
    return n;
}

// Reads up to and including the next line feed, folding the bytes when
// `sum` is given.
void read_rest_of_line(FILE* stream, uint32_t* sum, run_judge& judge) {
    for (int c; (c = std::getc(stream)) != EOF;) {
        if (sum) *sum = fold_byte(*sum, static_cast<unsigned char>(c));
        if (c == '\n') return;
        judge.feed(c);
    }
}

// Reads past the rest of a line whose prefix did not end it.
void finish_line(FILE* stream, const char* prefix, size_t n, uint32_t* sum, run_judge& judge) {
    if (n == 0 || prefix[n - 1] == '\n') return;
    read_rest_of_line(stream, sum, judge);
}

bool is_marker_line(const char* prefix, size_t n, const char* marker, size_t length) {
    return n >= 2 + length && std::memcmp(prefix + 2, marker, length) == 0;
}

// The number after the end marker, read in base 16 up to the first other
// character, and the rest of the line; false when the number does not fit
// in 64 bits (it cannot match then).
bool read_hex(FILE* stream, unsigned long long& value, run_judge& judge) {
    value = 0;
    bool fits = true;
    int c;
    while ((c = std::getc(stream)) != EOF && c != '\n') {
        judge.feed(c);
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) break;
        if (value >> 60) fits = false;
        value = (value << 4) | static_cast<unsigned>(digit);
    }
    if (c != EOF && c != '\n') read_rest_of_line(stream, nullptr, judge);
    return fits;
}

// Finds the start marker: the lines before it, the first of them the
// command loop would run (0 when none); false when there is no marker.
bool find_start_marker(FILE* stream, uint32_t& lines_before, uint32_t& first_command) {
    char prefix[2 + start_length];
    lines_before = 0;
    first_command = 0;
    for (;;) {
        run_judge judge;
        size_t n = read_prefix(stream, prefix, sizeof prefix, judge);
        if (n == 0) return false;
        if (is_marker_line(prefix, n, start_marker, start_length)) return true;
        finish_line(stream, prefix, n, nullptr, judge);
        ++lines_before;
        if (judge.runs() && first_command == 0) first_command = lines_before;
    }
}

// What a step's run left to do at the commit: its sealed script, waiting
// to replace the target, or an older file to remove.
struct staged_step {
    std::string target;
    std::string temp;
    bool unneeded = false;
};
staged_step staged_steps[ss_capture_step_count];

// A private name beside the target: the rename stays within one file system.
std::string temp_name_for(const std::string& target) {
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + base + ".XXXXXX";
}

mode_t usual_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

const char* kind_of(mode_t mode) {
    if (S_ISLNK(mode)) return "symbolic link";
    if (S_ISFIFO(mode)) return "FIFO";
    if (S_ISDIR(mode)) return "folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "device";
    if (S_ISSOCK(mode)) return "socket";
    return "special file";
}

// 1, after saying so, when something other than a regular file stands at
// the name: it is neither followed, nor replaced, nor removed.
int refuse_other_than_file(const char* target) {
    struct stat info {};
    if (lstat(target, &info) != 0) {
        if (errno == ENOENT) return 0;
        std::fprintf(ss_out(), "\nError: Open of %s failed, %s", target, std::strerror(errno));
        return 1;
    }
    if (S_ISREG(info.st_mode)) return 0;
    std::fprintf(ss_out(), "\nError: %s is a %s, not a regular file: it is left as it is", target,
                 kind_of(info.st_mode));
    return 1;
}

// A text from the selection in a comment line: printable characters only.
std::string comment_text(const char* text) {
    std::string kept = text ? text : "";
    ss_remove_unprintable_chars(kept.data());
    kept.resize(std::strlen(kept.c_str()));
    return kept;
}

}  // namespace

uint32_t ss_edc_fold(uint32_t value, const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) value = fold_byte(value, static_cast<unsigned char>(bytes[i]));
    return value;
}

void ss_take_capture_time() {
    time_t now = ss_time_now();
    char text[64] = {};
    if (!ctime_r(&now, text)) std::snprintf(text, sizeof text, "%lld", static_cast<long long>(now));
    size_t n = std::strlen(text);
    while (n > 0 && static_cast<unsigned char>(text[n - 1]) < 33) text[--n] = '\0';
    std::memcpy(config_script.time_text, text, sizeof text);
}

void ss_set_capture_extension(session_state* s) {
    char* name = s->capture_file_name;
    if (!name) return;
    // A dot in a folder name is not the file's extension.
    char* base = std::strrchr(name, '/');
    base = base ? base + 1 : name;
    char* dot = std::strchr(base, '.');
    s->capture_extension = dot ? dot : base + std::strlen(base);
}

int ss_write_script(const char* text, size_t length) {
    ss_capture_script& cs = config_script;
    if (cs.write_failed) return 1;
    if (length && std::fwrite(text, 1, length, cs.config_file) != length) {
        cs.write_failed = true;
        print_write_failure(errno ? errno : EIO);
        return 1;
    }
    if (cs.sealing) cs.checksum = ss_edc_fold(cs.checksum, text, length);
    return 0;
}

char* ss_generate_capture_filename(_parseblk* pb, int step) {
    session_state* s = pb->state;
    const char* name = s->capture_file_name;
    const char* extension = s->capture_extension ? s->capture_extension : name + std::strlen(name);
    size_t head = static_cast<size_t>(extension - name);
    size_t size = head + 1 + std::strlen(step_names[step]) + std::strlen(extension) + 1;
    auto* file_name = static_cast<char*>(ss_allocate_mem(size, ss_module, __LINE__));
    std::snprintf(file_name, size, "%.*s_%s%s", static_cast<int>(head), name, step_names[step], extension);
    return file_name;
}

std::string ss_step_file_name(const std::string& capture_name, int step) {
    size_t slash = capture_name.rfind('/');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = capture_name.find('.', base);
    size_t head = dot == std::string::npos ? capture_name.size() : dot;
    return capture_name.substr(0, head) + "_" + step_names[step] + capture_name.substr(head);
}

int ss_open_config_file(_parseblk* pb, int step) {
    session_state* s = pb->state;
    ss_capture_script& cs = config_script;
    if (ss_check_cell_set(pb) != 0) return 1;
    cs.file_needed = 0;
    cs.write_failed = false;
    cs.sealing = false;
    cs.checksum = ss_edc_seed;
    cs.to_file = s->capture_file_name != nullptr;
    if (cs.to_file) {
        char* name = ss_generate_capture_filename(pb, step);
        std::fprintf(ss_out(), "\nGenerating file %s", name);
        staged_step& staged = staged_steps[step];
        staged = {name, "", false};
        ss_deallocate_mem(name, ss_module, __LINE__);
        cs.file_name = staged.target;
        if (refuse_other_than_file(staged.target.c_str())) return 1;
        // The script goes to a private file of its own beside the target,
        // which it replaces only once every step is sealed.
        std::string temp = temp_name_for(staged.target);
        int fd = mkostemp(temp.data(), O_CLOEXEC);
        cs.config_file = fd >= 0 ? fdopen(fd, "w+") : nullptr;
        if (!cs.config_file) {
            std::fprintf(ss_out(), "\nError: Open of %s failed, %s", staged.target.c_str(), std::strerror(errno));
            if (fd >= 0) {
                close(fd);
                unlink(temp.c_str());
            }
            return 1;
        }
        staged.temp = temp;
        if (write_comment("")) return 1;
        cs.sealing = true;
        if (write_comment(start_marker)) return 1;
    } else {
        cs.config_file = stdout;
        std::fputs("\n\n\n", ss_out());
    }
    char line[256];
    std::snprintf(line, sizeof line, "CAPTURE CONFIGURATION %s on %s", step_names[step], cs.time_text);
    if (write_comment("") || write_comment(line) || write_comment("")) return 1;
    if (write_comment(("Manager: " + comment_text(s->manager_name)).c_str()) ||
        write_comment(("System: " + comment_text(s->cell_name)).c_str()))
        return 1;
    std::snprintf(line, sizeof line, "TALO Build %s for DORN Version %s", ss_build_number, ss_interface_version);
    return write_comment("") || write_comment(line) || write_comment("");
}

int ss_do_edc() {
    ss_capture_script& cs = config_script;
    if (write_comment("")) return 1;
    cs.sealing = false;
    char line[64];
    std::snprintf(line, sizeof line, "%s%x", end_marker, cs.checksum);
    if (write_comment(line)) return 1;
    // Buffered writes fail here, not when they were made; a sealed script
    // is on the disk before it replaces an older one.
    if (std::fflush(cs.config_file) != 0 || fsync(fileno(cs.config_file)) != 0) {
        cs.write_failed = true;
        print_write_failure(errno);
        return 1;
    }
    // Private while it was written; the mode of any new file once sealed.
    if (cs.to_file && fchmod(fileno(cs.config_file), usual_mode()) != 0) {
        cs.write_failed = true;
        print_write_failure(errno);
        return 1;
    }
    return 0;
}

int ss_close_config_file(_parseblk*, int status, int step) {
    ss_capture_script& cs = config_script;
    if (cs.to_file && cs.config_file) {
        if (status == 0 && ss_do_edc() != 0) status = 1;
        int closed = std::fclose(cs.config_file);
        int error = errno;
        cs.config_file = nullptr;
        if (closed != 0 && !cs.write_failed) {
            std::fprintf(ss_out(), "\nError: Cannot close ouput file.  Error detected:\n       %s", std::strerror(error));
            status = 1;
        }
        staged_step& staged = staged_steps[step];
        if (status != 0 || !cs.file_needed) {
            unlink(staged.temp.c_str());
            staged.temp.clear();
        }
        // An older file of an unnecessary step goes when the new set comes.
        staged.unneeded = status == 0 && !cs.file_needed;
    } else if (cs.to_file) {
        // The step failed before its script could be opened.
        staged_steps[step].temp.clear();
    } else if (cs.config_file) {
        std::fflush(cs.config_file);
        cs.config_file = nullptr;
    }
    if (status != 0)
        std::fprintf(ss_out(), "\n    CAPTURE CONFIGURATION %s failed", step_names[step]);
    else if (!cs.to_file || cs.file_needed)
        std::fprintf(ss_out(), "\n    CAPTURE CONFIGURATION %s complete and successful", step_names[step]);
    else
        std::fprintf(ss_out(),
                     "\n    CAPTURE CONFIGURATION %s complete and successful, but it was\n    determined that it was "
                     "unnecessary.  File not generated.",
                     step_names[step]);
    return status;
}

void ss_abandon_config_file() {
    ss_capture_script& cs = config_script;
    if (cs.to_file && cs.config_file) std::fclose(cs.config_file);
    cs.config_file = nullptr;
    ss_discard_capture_files();
}

void ss_discard_capture_files() {
    for (staged_step& staged : staged_steps) {
        if (!staged.temp.empty()) unlink(staged.temp.c_str());
        staged = {};
    }
}

int ss_commit_capture_files() {
    // Whatever came to stand at a step's name while the capture ran is left
    // alone, and then no file of the new set replaces the old.
    for (const staged_step& staged : staged_steps) {
        if ((!staged.temp.empty() || staged.unneeded) && refuse_other_than_file(staged.target.c_str())) {
            ss_discard_capture_files();
            return 1;
        }
    }
    int status = 0;
    for (staged_step& staged : staged_steps) {
        if (staged.temp.empty()) continue;
        if (status == 0 && std::rename(staged.temp.c_str(), staged.target.c_str()) != 0) {
            std::fprintf(ss_out(), "\nError: Cannot write %s, %s", staged.target.c_str(), std::strerror(errno));
            status = 1;
        }
        if (status != 0) unlink(staged.temp.c_str());
        staged.temp.clear();
    }
    for (staged_step& staged : staged_steps) {
        struct stat info {};
        if (status == 0 && staged.unneeded && lstat(staged.target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            unlink(staged.target.c_str());
        staged = {};
    }
    return status;
}

int check_for_overwrite(_parseblk* pb) {
    bool any = false;
    for (int step = 0; step < ss_capture_step_count; ++step) {
        char* name = ss_generate_capture_filename(pb, step);
        std::string target = name;
        ss_deallocate_mem(name, ss_module, __LINE__);
        // Looked at, never opened: a FIFO there must not hang the check.
        struct stat info {};
        if (lstat(target.c_str(), &info) != 0) continue;
        if (refuse_other_than_file(target.c_str())) return 1;
        if (!any) std::fputs("\nThe following file(s) already exist:", ss_out());
        any = true;
        std::fprintf(ss_out(), "\n   %s", target.c_str());
    }
    if (!any) return 0;
    return ss_are_you_sure("\n\nThe above file(s) will be overwritten if you continue") == 0 ? 0 : 1;
}

int ss_validate_header(FILE* stream, uint32_t* lines_before) {
    uint32_t first_command = 0;
    if (!find_start_marker(stream, *lines_before, first_command)) return 1;
    std::rewind(stream);
    return 0;
}

int ss_validate_stream(FILE* stream) {
    uint32_t before = 0, outside = 0;
    if (!find_start_marker(stream, before, outside)) {
        if (std::ferror(stream)) {
            print_stream_error();
            return 1;
        }
        std::fputs("\nError: Not a CAPTURE generated script", ss_out());
        return 1;
    }
    std::rewind(stream);
    char prefix[2 + end_length];
    for (uint32_t i = 0; i < before; ++i) {
        run_judge judge;
        finish_line(stream, prefix, read_prefix(stream, prefix, sizeof prefix, judge), nullptr, judge);
    }
    uint32_t sum = ss_edc_seed, line = before;
    bool sealed = false, matches = false;
    for (;;) {
        run_judge judge;
        size_t n = read_prefix(stream, prefix, sizeof prefix, judge);
        if (n == 0) break;
        ++line;
        if (!sealed && is_marker_line(prefix, n, end_marker, end_length)) {
            unsigned long long written = 0;
            matches = read_hex(stream, written, judge) && written == sum;
            sealed = true;
        } else if (!sealed) {
            sum = ss_edc_fold(sum, prefix, n);
            finish_line(stream, prefix, n, &sum, judge);
            continue;
        } else {
            finish_line(stream, prefix, n, nullptr, judge);
        }
        // The end line and what follows it run on replay too, unsealed.
        if (judge.runs() && outside == 0) outside = line;
    }
    if (std::ferror(stream)) {
        print_stream_error();
        return 1;
    }
    if (ss_result_sink* result = ss_result()) {
        result->field("unmodified", sealed && matches && outside == 0);
        if (!sealed)
            result->field("reason", "no end line");
        else if (outside != 0)
            result->field("reason", "a command outside the sealed lines");
        else if (!matches)
            result->field("reason", "checksum differs");
        if (outside != 0) result->field("line", std::int64_t{outside});
        if (sealed && matches && outside == 0) return 0;
    }
    if (sealed && matches && outside == 0) {
        std::fputs("\nUnmodified CAPTURE script between checksum start and end", ss_out());
        return 0;
    }
    std::fputs("\nError: CAPTURE script has been modified", ss_out());
    if (!sealed)
        std::fputs("\n       it has no end line: the script is incomplete", ss_out());
    else if (outside != 0)
        std::fprintf(ss_out(), "\n       line %u, outside the lines the checksum seals, would run as a command",
                     outside);
    return 1;
}

int ss_validate_configuration_dispatch(_parseblk* pb) {
    const char* name = pb->state->capture_file_name ? pb->state->capture_file_name : "";
    const char* reason = "";
    FILE* stream = ss_open_for_reading(name, &reason);
    if (!stream) {
        std::fprintf(ss_out(), "\nError: Open of %s failed, %s", name, reason);
        return 1;
    }
    if (ss_result_sink* result = ss_result()) result->field("file", std::string_view(name));
    int status = ss_validate_stream(stream);
    std::fclose(stream);
    return status;
}
