/*
 * Implements SET OPTIONS and SHOW OPTIONS. ss_set_options copies the current flags and options
 * into staged copies. Each option keyword's handler then changes only those copies and names
 * ss_option_dispatch as the command's dispatch. When that dispatch runs, it copies the staged
 * values back all at once.
 */
#include "corvane_options.h"
#include "corvane_result.h"

#include <cstdio>

namespace {
// Every option keyword ends here, so any option named makes the command apply the staged copies.
int chosen(_parseblk* pb) {
    pb->state->dispatch = ss_option_dispatch;
    return 0;
}

// A value out of range fails the parse, so nothing of the command is applied.
int checked(_parseblk* pb, const char* keyword, uint32_t low, uint32_t high, uint32_t* target) {
    // The range is inclusive: DISPLAY_WIDTH=69 prints "DISPLAY_WIDTH must be 70 to 500", returns
    // 1, and leaves the target unchanged.
    if (pb->number < low || pb->number > high) {
        std::fprintf(ss_out(), "\nError: %s must be %u to %u", keyword, low, high);
        return 1;
    }
    *target = pb->number;
    return chosen(pb);
}

void set_policy(_parseblk* pb, bool stop, bool no_pause) {
    uint32_t& flags = pb->state->staged_flags;
    // Both bits are cleared first, so the last ON_ERROR keyword of a command wins. CONTINUE sets
    // neither bit, HALT_ON_ERROR sets stop only, and EXIT_ON_ERROR sets both.
    flags &= ~(stop_on_error | exit_without_pause);
    if (stop) flags |= stop_on_error;
    if (no_pause) flags |= exit_without_pause;
}

}  // namespace

// Must run before the option keywords: the staged copies start from the current values, so options
// the command does not name keep those values.
int ss_set_options(_parseblk* pb) {
    session_state* s = pb->state;
    s->staged_flags = s->session_flags;
    s->staged_options = s->options;
    return 0;
}

int ss_continue(_parseblk* pb) {
    set_policy(pb, false, false);
    return chosen(pb);
}

int ss_halt_on_error(_parseblk* pb) {
    set_policy(pb, true, false);
    return chosen(pb);
}

int ss_exit_on_error(_parseblk* pb) {
    set_policy(pb, true, true);
    return chosen(pb);
}

int ss_width(_parseblk* pb) { return checked(pb, "DISPLAY_WIDTH", 70, 500, &pb->state->staged_options.display_width); }

int ss_option_retries(_parseblk* pb) {
    return checked(pb, "RETRIES", 1, 10, &pb->state->staged_options.retry_minutes);
}

int ss_option_noretries(_parseblk* pb) {
    pb->state->staged_options.retry_minutes = 0;
    return chosen(pb);
}

int ss_option_command_delay(_parseblk* pb) {
    return checked(pb, "COMMAND_DELAY", 0, 300, &pb->state->staged_options.command_delay);
}

int ss_option_nocommand_delay(_parseblk* pb) {
    pb->state->staged_options.command_delay = 0;
    return chosen(pb);
}

int ss_option_safe_delete(_parseblk* pb) {
    pb->state->staged_options.safe_delete = 1;
    return chosen(pb);
}

int ss_option_nosafe_delete(_parseblk* pb) {
    pb->state->staged_options.safe_delete = 0;
    return chosen(pb);
}

int ss_option_dispatch(_parseblk* pb) {
    session_state* s = pb->state;
    // Only the policy bits belong to the options; a file's EXIT or a
    // regression run may have changed the other flags since OPTIONS was read.
    constexpr uint32_t policy = stop_on_error | exit_without_pause;
    // For example, a file's EXIT that set a non-policy flag after ss_set_options ran keeps that
    // flag, while the two policy bits come from the staged copy.
    s->session_flags = (s->session_flags & ~policy) | (s->staged_flags & policy);
    s->options = s->staged_options;
    return 0;
}

int ss_option_display_dispatch(_parseblk* pb) {
    uint32_t flags = pb->state->session_flags;
    const ss_options& o = pb->state->options;
    // Without stop_on_error the policy reads CONTINUE, whatever the exit_without_pause bit holds.
    const char* policy = !(flags & stop_on_error)      ? "CONTINUE"
                         : (flags & exit_without_pause) ? "EXIT_ON_ERROR"
                                                        : "HALT_ON_ERROR";
    // With a result sink the settings go out as fields and no text is printed. In text, a zero
    // delay or zero retries is shown as its NO keyword.
    if (ss_result_sink* result = ss_result()) {
        result->field("COMMAND_DELAY", std::int64_t{o.command_delay});
        result->field("DISPLAY_WIDTH", std::int64_t{o.display_width});
        result->field("ON_ERROR", policy);
        result->field("RETRIES", std::int64_t{o.retry_minutes});
        result->field("SAFE_DELETE", o.safe_delete != 0);
        return 0;
    }
    std::fputs("\nOptions:", ss_out());
    if (o.command_delay != 0)
        std::fprintf(ss_out(), "\n    %s = %u (seconds)", "COMMAND_DELAY", o.command_delay);
    else
        std::fprintf(ss_out(), "\n    %s", "NOCOMMAND_DELAY");
    std::fprintf(ss_out(), "\n    %s = %u", "DISPLAY_WIDTH", o.display_width);
    std::fprintf(ss_out(), "\n    %s = %s", "ON_ERROR", policy);
    if (o.retry_minutes != 0)
        std::fprintf(ss_out(), "\n    %s = %u (minutes)", "RETRIES", o.retry_minutes);
    else
        std::fprintf(ss_out(), "\n    %s", "NORETRIES");
    std::fprintf(ss_out(), "\n    %s", o.safe_delete ? "SAFE_DELETE" : "NOSAFE_DELETE");
    return 0;
}
