/*
 * Runs command files for the FILE command. ss_dr_filename checks the name length and a nesting
 * limit of 32, opens the file and calls ss_commands_from_file, which reads it a line at a time and
 * hands each line to ss_parse_command. A FILE line inside re-enters ss_dr_filename, so nesting
 * lives on the call stack. The file-scope depth counter and positions stack are pushed before a
 * file runs and popped after, with input_source restored, and failed opens are counted for the
 * whole run.
 */
#include "corvane_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "corvane_line.h"
#include "corvane_loop.h"
#include "corvane_open_file.h"
#include "corvane_prompt.h"
#include "corvane_regression.h"
#include "corvane_visible.h"

namespace {
// A file that names itself would otherwise nest until the stack runs out.
constexpr int max_file_nesting = 32;
// Depth of FILE commands running now; matches positions.size().
int file_nesting = 0;
// One entry per file running, the innermost last.
std::vector<ss_file_position> positions;
// Raised once per failed open and never reset.
unsigned unreadable_files = 0;
}  // namespace

unsigned ss_unreadable_command_files() { return unreadable_files; }

// Points into the vector, so it holds only until the next push or pop.
const ss_file_position* ss_current_file_position() { return positions.empty() ? nullptr : &positions.back(); }

void ss_commands_from_file(FILE* file, _parseblk* pb) {
    session_state* s = pb->state;
    // Restored at the end so a file's label changes do not reach its caller.
    char* caller_label_path = s->label_path;
    // One buffer per nesting level: a nested FILE runs inside this loop.
    char line[ss_max_line + 1];
    while (!(s->session_flags & (exit_requested | stopped_on_error | stopped_by_interrupt))) {
        errno = 0;
        int count = ss_read_line(file, line);
        // Counted before the read is checked, so an error or overlong line has its own number; the
        // first line is 1 since the push starts at 0.
        if (!positions.empty()) ++positions.back().line;
        if (count < 0) {
            if (!std::feof(file)) {
                std::fprintf(ss_out(), "\nError: Input stream error:\n       %s", std::strerror(errno));
                ss_mark_error(pb);
            }
            break;
        }
        // A full buffer means the line went past the limit: the rest of it is discarded and it is
        // not run.
        if (count == ss_max_line) {
            std::fprintf(ss_out(), "\nError: Input line too long, limit %d characters", ss_max_line);
            ss_discard_rest_of_line(file, line, count);
            ss_mark_error(pb);
            continue;
        }
        ss_strip_line_end(line);
        // When creating a regression reference the line is recorded and echoed to stdout even when
        // echo is off.
        if (s->session_flags & regression_create) {
            ss_regression_record_command(line);
            std::printf("\n%s%c %s\n", ss_prompt_name(pb), '>', ss_visible(line).c_str());
        } else if (ss_echo()) {
            std::fprintf(ss_out(), "\n%s%c %s\n", ss_prompt_name(pb), '>', ss_visible(line).c_str());
        }
        ss_parse_command(pb, line, &pb->state->options.command_delay);
    }
    s->label_path = caller_label_path;
    // EXIT in a file ends only that file; stopped_on_error and stopped_by_interrupt stay set and
    // end the outer levels too.
    s->session_flags &= ~exit_requested;
}

int ss_dr_filename(_parseblk* pb) {
    // Checked before the copy, since `name` holds ss_max_line characters plus the terminator.
    if (pb->string_length > ss_max_line) {
        std::fprintf(ss_out(), "\nError: Filename too long, limit %u characters", unsigned{ss_max_line});
        return 0;
    }
    if (file_nesting >= max_file_nesting) {
        std::fprintf(ss_out(), "\nError: Command files nested too deeply, limit %d levels", max_file_nesting);
        return 1;
    }
    char name[ss_max_line + 1];
    std::memcpy(name, pb->string_value, pb->string_length);
    name[pb->string_length] = '\0';
    const char* reason = "";
    FILE* file = ss_open_for_reading(name, &reason, true);
    if (!file) {
        std::fprintf(ss_out(), "\nError: Open of %s failed, %s", ss_visible(name).c_str(), reason);
        ++unreadable_files;
        return 0;
    }
    // A reference records the file's commands, each with its own output;
    // the FILE line itself would run them all a second time on replay.
    ss_regression_take_back_command(pb);
    int caller_source = input_source;
    input_source = input_command_file;
    ++file_nesting;
    positions.push_back({name, 0});
    ss_commands_from_file(file, pb);
    positions.pop_back();
    --file_nesting;
    input_source = caller_source;
    std::fclose(file);
    return 0;
}
