#include "corvane_regression.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corvane_command_hook.h"
#include "corvane_line.h"
#include "corvane_open_file.h"
#include "corvane_prompt.h"
#include "corvane_regression_compare.h"
#include "corvane_visible.h"
#include "corvane_result.h"

namespace {
constexpr uint32_t reference_width = 2048;
constexpr size_t max_file_name = 2048;

const char* const tokens_to_ignore[] = {
    "Available_storage_space", "Controller_time", "Created", "ElementRefreshStatus", "Hex_UUID", "ID",
    "Licenses", "LUNWWID", "Node_world_wide_name", "Occupancy", "Storage_space_used", "Total_capacity",
    "Total_controller_shelves", "Total_disks", "Total_disk_groups", "Total_disk_shelves", "Total_grouped_disks",
    "Total_loop_pairs", "Total_locatable_disks", "Total_storage_space", "Total_ungrouped_disks",
    "Total_unlocatable_devices", "World_Wide_ID", "World_Wide_Lun_Name", "",
};

uint32_t differences = 0;
// The differences of every replay of the run; -1 while none ran.
int32_t total_differences = -1;

// Recording: whether a command line was written yet, and where the latest
// one starts, so that REGRESSION CAPTURE EXIT can take its own line back out.
bool recorded_any = false;
long latest_command_line = 0;
const char* latest_command_text = nullptr;
bool recorded_before_latest = false;

// Replay: the temporary file of the command being run.
FILE* temp_file = nullptr;

// Recording and replay never nest: one reference file at a time.
int refuse_when_running(_parseblk* pb, ss_routine dispatch) {
    if (pb->state->session_flags & (regression_create | regression_test)) {
        std::fputs("\nError: Regression in some form is already running", stdout);
        return 1;
    }
    pb->state->dispatch = dispatch;
    return 0;
}

// The file name typed, or null after saying why it cannot be one.
bool copy_file_name(_parseblk* pb, char* name) {
    if (pb->string_length > max_file_name) {
        std::fprintf(ss_out(), "\nError: Filename too long, limit %u characters", unsigned{max_file_name});
        return false;
    }
    std::memcpy(name, pb->string_value, pb->string_length);
    name[pb->string_length] = '\0';
    return true;
}

// The reference records every command line, credentials included: it is
// private and never written through a link.
FILE* create_reference(const char* name, const char** reason) {
    // Not blocking: a FIFO would otherwise hold the open until a reader came.
    int fd = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        *reason = ss_open_failure(name, errno);
        return nullptr;
    }
    // Emptied and made private only when it is a plain file that can be
    // ours: a device or another user's file is left as it was.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *reason = "not a regular file";
    } else if (fchmod(fd, 0600) != 0 || ftruncate(fd, 0) != 0 ||
               fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        *reason = std::strerror(errno);
    } else if (FILE* file = fdopen(fd, "w")) {
        return file;
    } else {
        *reason = std::strerror(errno);
    }
    close(fd);
    return nullptr;
}

// A private temporary file that nobody can plant or follow, removed from the
// file system as soon as it is open, so that no way out leaves it behind.
FILE* create_temp_file() {
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    std::string name = std::string(dir) + "/talo-regression-XXXXXX";
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        std::fprintf(ss_out(), "\nError: Cannot create a temporary file in %s, %s", dir, std::strerror(error));
        return nullptr;
    }
    unlink(name.c_str());
    FILE* file = fdopen(fd, "w+");
    if (!file) close(fd);
    return file;
}

// The next command's output starts from an empty file.
void empty_temp_file() {
    std::fflush(temp_file);
    if (ftruncate(fileno(temp_file), 0) != 0) {
        // Keeps comparing what it can: stale bytes then show as differences.
    }
    std::rewind(temp_file);
}

std::string stripped(std::string text) {
    while (!text.empty() && static_cast<signed char>(text.back()) < 32) text.pop_back();
    return text;
}

// The rest of a command line whose first piece, "> " included, is `first`.
// After the "> " it is held to what a command file's line may be (its line
// feed counted): a longer one is read to its end and refused whole, so no
// part of it runs or is taken for expected output; and a NUL, which would
// end the command early, refuses it too.
ss_reference_next take_command(ss_line_pieces& reader, const std::string& first, char* line) {
    std::string command = first.substr(2);
    size_t length = command.size();
    std::string piece = first;
    while (piece.back() != '\n' && reader.next(piece)) {
        length += piece.size();
        if (length < static_cast<size_t>(ss_max_line)) command += piece;
    }
    if (length >= static_cast<size_t>(ss_max_line)) return ss_reference_next::too_long;
    if (command.find('\0') != std::string::npos) return ss_reference_next::holds_nul;
    command = stripped(command);
    std::memcpy(line, command.c_str(), command.size() + 1);
    return ss_reference_next::command;
}

}  // namespace

int ss_ar_reg_create(_parseblk* pb) { return refuse_when_running(pb, ss_dr_reg_create); }

int ss_ar_reg_filename(_parseblk* pb) { return refuse_when_running(pb, ss_dr_reg_filename); }

int ss_dr_reg_create(_parseblk* pb) {
    // A reference is the text a run prints: a run written as data has none.
    if (ss_result()) {
        std::fputs("\nError: REGRESSION CAPTURE records text output, not --output json", ss_out());
        return 1;
    }
    char name[max_file_name + 1];
    if (!copy_file_name(pb, name)) return 1;
    const char* reason = "";
    FILE* reference = create_reference(name, &reason);
    if (!reference) {
        std::fprintf(ss_out(), "\nError: Open of %s failed, %s", name, reason);
        return 1;
    }
    pb->state->session_flags |= regression_create;
    ss_set_out(reference);
    pb->state->options.command_delay = 0;
    pb->state->options.display_width = reference_width;
    recorded_any = false;
    latest_command_line = 0;
    latest_command_text = nullptr;
    return 0;
}

void ss_regression_record_command(const char* line) {
    latest_command_text = line;
    recorded_before_latest = recorded_any;
    // The first command line opens the file: no blank line before it, or
    // the replay would find a line of output before the first command.
    if (recorded_any) std::fputc('\n', ss_out());
    std::fflush(ss_out());
    latest_command_line = std::ftell(ss_out());
    std::fprintf(ss_out(), "%s%s\n", "> ", line);
    recorded_any = true;
}

void ss_regression_take_back_command(_parseblk* pb) {
    if (!(pb->state->session_flags & regression_create) || pb->command_start != latest_command_text) return;
    std::fflush(ss_out());
    if (ftruncate(fileno(ss_out()), latest_command_line) != 0) return;
    std::fseek(ss_out(), latest_command_line, SEEK_SET);
    recorded_any = recorded_before_latest;
    latest_command_text = nullptr;
}

int ss_dr_reg_create_exit(_parseblk* pb) {
    session_state* s = pb->state;
    if (!(s->session_flags & regression_create)) {
        std::fputs("\nError: Regression capture is not already in progress", stdout);
        return 1;
    }
    s->session_flags &= ~regression_create;
    // The line of this command is no part of the session recorded: replayed,
    // it would only fail.
    std::fflush(ss_out());
    if (pb->command_start == latest_command_text && latest_command_line >= 0 &&
        ftruncate(fileno(ss_out()), latest_command_line) != 0) {
        // The reference keeps the line; its replay reports it as a difference.
    }
    int closed = std::fclose(ss_out());
    ss_set_out(stdout);
    if (closed != 0) {
        std::fprintf(ss_out(), "\nError: Cannot close the regression file:\n       %s", std::strerror(errno));
        return 1;
    }
    return 0;
}

bool ss_reg_ignore_token(_parseblk* pb, const char* name) {
    if (!(pb->state->session_flags & regression_create)) return false;
    for (const char* const* ignored = tokens_to_ignore; **ignored; ++ignored)
        if (std::strcmp(*ignored, name) == 0) return true;
    return false;
}

ss_reference_next ss_regression_compare(FILE* reference, char* line) {
    ss_line_pieces expected(reference);
    ss_line_pieces actual(temp_file);
    long start = expected.tell();
    std::fflush(temp_file);
    std::rewind(temp_file);

    std::string want, got;
    size_t matched = 0;
    bool differ = false, more = false;
    for (;;) {
        more = expected.next(want);
        if (!more || ss_regression_command_line(expected, want)) break;
        if (!actual.next(got) || ss_regression_difference(want, got)) {
            differ = true;
            break;
        }
        ++matched;
    }
    if (!differ && actual.next(got)) differ = true;

    if (differ) {
        expected.seek(start);
        std::fputs("\nReference:", stdout);
        size_t n = 0;
        while ((more = expected.next(want)) && !ss_regression_command_line(expected, want))
            std::printf("\n %c %s", n++ < matched ? ' ' : '*', ss_visible(stripped(want)).c_str());
        std::rewind(temp_file);
        ss_line_pieces again(temp_file);
        std::fputs("\n\nSystem under test:", stdout);
        n = 0;
        while (again.next(got)) std::printf("\n %c %s", n++ < matched ? ' ' : '*', ss_visible(stripped(got)).c_str());
        std::fputs("\n", stdout);
        ++differences;
    }
    if (!more) return ss_reference_next::end;
    return take_command(expected, want, line);
}

ss_reference_next ss_regression_skip(FILE* reference, char* line) {
    ss_line_pieces expected(reference);
    std::string want;
    while (expected.next(want))
        if (ss_regression_command_line(expected, want)) return take_command(expected, want, line);
    return ss_reference_next::end;
}

int ss_regression_test(_parseblk* pb, FILE* reference) {
    session_state* s = pb->state;
    char* caller_label_path = s->label_path;
    differences = 0;
    temp_file = create_temp_file();
    if (!temp_file) return 1;
    // From here on a replay ran: the program ends with the total.
    if (total_differences == -1) total_differences = 0;
    {
        // The commands replayed print into the temporary file, compared after
        // each, as text whatever the run's output.
        ss_output_switch comparing(temp_file);
        ss_result_pause as_text;
        char line[ss_max_line + 1];
        ss_reference_next next = ss_regression_compare(reference, line);
        while (next != ss_reference_next::end && !(s->session_flags & (exit_requested | stopped_by_interrupt))) {
            if (next != ss_reference_next::command) {
                // Refused as a command file refuses it; what it was to show is
                // never compared, so the replay cannot count as clean.
                if (next == ss_reference_next::too_long)
                    std::printf("\nError: Input line too long, limit %d characters", ss_max_line);
                else
                    std::fputs("\nError: Input line holds a NUL character", stdout);
                ++differences;
                next = ss_regression_skip(reference, line);
                continue;
            }
            empty_temp_file();
            std::printf("\n%s> %s\n", ss_prompt_name(pb), ss_visible(line).c_str());
            ss_run_command(pb, line, &s->options.command_delay);
            std::fputs("\n", ss_out());
            next = ss_regression_compare(reference, line);
        }
    }
    std::fclose(temp_file);
    temp_file = nullptr;
    s->label_path = caller_label_path;
    if (ss_result_sink* result = ss_result()) result->field("differences", std::int64_t{differences});
    if (differences != 0) {
        std::printf("\n\n\nNumber of regression differences found: %u\n", differences);
        total_differences += static_cast<int32_t>(differences);
    } else {
        std::fputs("\n\n\nNo regression differences found\n", stdout);
    }
    return 0;
}

int ss_dr_reg_filename(_parseblk* pb) {
    ss_options& options = pb->state->options;
    uint32_t caller_delay = options.command_delay;
    uint32_t caller_width = options.display_width;
    int caller_source = input_source;
    char name[max_file_name + 1];
    if (!copy_file_name(pb, name)) return 1;
    const char* reason = "";
    FILE* reference = ss_open_for_reading(name, &reason);
    if (!reference) {
        std::fprintf(ss_out(), "\nError: Open of %s failed, %s", name, reason);
        return 1;
    }
    options.command_delay = 0;
    options.display_width = reference_width;
    input_source = input_command_file;
    session_state* s = pb->state;
    s->session_flags |= regression_test;
    if (ss_result_sink* result = ss_result()) result->field("reference", std::string_view(name));
    int status = ss_regression_test(pb, reference);
    s->session_flags &= ~regression_test;
    input_source = caller_source;
    std::fclose(reference);
    options.command_delay = caller_delay;
    options.display_width = caller_width;
    return status;
}

bool ss_regression_ran() { return total_differences != -1; }
uint32_t ss_regression_total() { return total_differences < 0 ? 0 : static_cast<uint32_t>(total_differences); }
