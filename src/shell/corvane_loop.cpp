#include "corvane_loop.h"

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corvane_interrupt.h"
#include "corvane_kwt.h"
#include "corvane_line.h"
#include "corvane_line_editor.h"
#include "corvane_memory.h"
#include "corvane_parse.h"
#include "corvane_prompt.h"
#include "corvane_regression.h"
#include "corvane_seams.h"
#include "corvane_session.h"
#include "corvane_visible.h"

namespace {
void commands_from_editor(_parseblk* pb);

bool is_blank_or_comment(const char* text) {
    while (*text == ' ') ++text;
    return *text == '\0' || *text == '!';
}

void flush_output() {
    std::fflush(ss_out());
    // A regression replay prints on the screen beside its ss_out().
    if (ss_out() != stdout) std::fflush(stdout);
}

// After a keyboard line: Ctrl-C gave up that command only; SIGTERM ends the run.
bool keyboard_goes_on(_parseblk* pb) {
    uint32_t& flags = pb->state->session_flags;
    if (flags & terminate_requested) return false;
    flags &= ~stopped_by_interrupt;
    return true;
}
}  // namespace

namespace {
// What both keyboard loops do with a line read: refuse one over the limit,
// else record it while a reference is recorded, and run it.
void run_keyboard_line(_parseblk* pb, char* line, int count) {
    if (count == ss_max_line) {
        std::fprintf(ss_out(), "\nError: Input line too long, limit %d characters", ss_max_line);
        return;
    }
    ss_strip_line_end(line);
    if (pb->state->session_flags & regression_create) ss_regression_record_command(line);
    ss_parse_command(pb, line, nullptr);
}
}  // namespace

namespace {
std::vector<const ss_command_watch*> watches;
bool echo_lines = true;
}  // namespace

void ss_add_command_watch(const ss_command_watch* watch) { watches.push_back(watch); }
void ss_remove_command_watch(const ss_command_watch* watch) { std::erase(watches, watch); }
void ss_set_echo(bool echo) { echo_lines = echo; }
bool ss_echo() { return echo_lines; }

void ss_mark_error(_parseblk* pb) {
    for (const ss_command_watch* w : watches)
        if (w->fails) w->fails(pb);
    uint32_t& flags = pb->state->session_flags;
    flags = (flags & ~stopped_on_error) | ((flags & stop_on_error) ? stopped_on_error : 0u);
}

void ss_parse_command(_parseblk* pb, char* text, const uint32_t* delay) {
    if (is_blank_or_comment(text)) return;
    for (const ss_command_watch* w : watches)
        if (w->starts) w->starts(pb, text);
    session_state* s = pb->state;
    pb->cursor = text;
    pb->remaining = static_cast<uint32_t>(std::strlen(text));
    ss_session_begin_command(pb);

    int status = ss_parse(Corvane_kwt, pb);
    int prompt_length = static_cast<int>(std::strlen(ss_prompt_name(pb)));
    int offset = static_cast<int>(pb->cursor - pb->command_start);
    switch (status) {
    case parse_ok:
        // The command line echoed before shows while the command runs.
        flush_output();
        if (s->dispatch(pb) != 0 || (s->command_flags & request_failed)) ss_mark_error(pb);
        if (delay && *delay && !ss_interrupted()) {
            flush_output();
            ss_sleep(*delay);
        }
        break;
    case parse_action_failed:
        ss_mark_error(pb);
        break;
    case parse_help_shown:
        break;
    default: {
        ss_mark_error(pb);
        // The caret stands under the echoed command: one column left of the
        // parser's cursor for an ambiguous keyword, under it for a syntax error.
        if (status == parse_ambiguous) ss_print_caret(offset + prompt_length + 1);
        if (status == parse_syntax_error) ss_print_caret(offset + prompt_length + 2);
        if (const char* text = ss_parse_status_text(status))
            std::fprintf(ss_out(), "\nError: %s", text);
        else
            std::fprintf(ss_out(), "\nInternal error: Bad corvane_parse status = %x (hex)", status);
        break;
    }
    }
    if (ss_report_interrupt()) {
        ss_mark_error(pb);
        s->session_flags |= stopped_by_interrupt;
        if (ss_interrupt_signal() == SIGTERM) s->session_flags |= terminate_requested;
        ss_clear_interrupt();
    }
    // A pipe or a file sees each command's output as it ends.
    flush_output();
    for (auto w = watches.rbegin(); w != watches.rend(); ++w)
        if ((*w)->ends) (*w)->ends(pb);
    ss_release_working_mem(pb);
    ss_leak_trim();
}

void ss_commands_from_invoke_line(_parseblk* pb, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // While recording, these are the reference's command lines too.
        if (pb->state->session_flags & regression_create) {
            ss_regression_record_command(argv[i]);
            std::printf("\n%s%c %s\n", ss_prompt_name(pb), '>', ss_visible(argv[i]).c_str());
        } else if (echo_lines) {
            std::fprintf(ss_out(), "\n%s%c %s\n", ss_prompt_name(pb), '>', ss_visible(argv[i]).c_str());
        }
        ss_parse_command(pb, argv[i], nullptr);
        if (pb->state->session_flags & (exit_requested | stopped_on_error | stopped_by_interrupt)) break;
    }
}

void ss_commands_from_keyboard(_parseblk* pb) {
    // Line editing is for a person at a terminal; piped or redirected input
    // is read exactly as before.
    if (echo_lines && ss_input_stream() == stdin && ss_line_editor_usable()) {
        commands_from_editor(pb);
        return;
    }
    static char line[ss_max_line + 1];
    while (!(pb->state->session_flags & (exit_requested | stopped_on_error))) {
        std::fflush(ss_out());
        if (echo_lines) {
            std::printf("\n%s%c ", ss_prompt_name(pb), '>');
            std::fflush(stdout);
        }
        errno = 0;
        int count = ss_read_line(ss_input_stream(), line);
        if (count < 0) {
            std::fprintf(ss_out(), "\nError: Input stream error:\n       %s", std::strerror(errno));
            break;
        }
        if (count == ss_max_line) ss_discard_rest_of_line(ss_input_stream(), line, count);
        run_keyboard_line(pb, line, count);
        if (!keyboard_goes_on(pb)) break;
    }
}

namespace {
// The keyboard loop through the line editor: the same prompt, messages and
// limits as the plain loop above.
void commands_from_editor(_parseblk* pb) {
    static char line[ss_max_line + 1];
    ss_line_editor editor(pb);
    while (!(pb->state->session_flags & (exit_requested | stopped_on_error))) {
        std::fflush(ss_out());
        std::fputs("\n", stdout);
        std::fflush(stdout);
        std::string prompt = std::string(ss_prompt_name(pb)) + "> ";
        int count = 0;
        ss_edit_result got = editor.read(prompt.c_str(), line, &count);
        if (got == ss_edit_result::interrupted) continue;
        if (got == ss_edit_result::end) errno = 0;  // as the plain loop reports the end of input
        if (got != ss_edit_result::line) {
            std::fprintf(ss_out(), "\nError: Input stream error:\n       %s", std::strerror(errno));
            break;
        }
        if (count != ss_max_line) {
            ss_strip_line_end(line);
            editor.remember(line);
        }
        run_keyboard_line(pb, line, count);
        if (!keyboard_goes_on(pb)) break;
    }
}
}  // namespace
