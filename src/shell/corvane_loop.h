// The command loop: one command line parsed and executed, and the two
// direct command sources (invocation line and keyboard).
#pragma once

#include "corvane_state.h"

// Parses and executes one NUL-terminated command line. `delay`, when given
// and non-zero, is slept after a command that parsed.
void ss_parse_command(_parseblk* pb, char* text, const uint32_t* delay);

void ss_commands_from_invoke_line(_parseblk* pb, int argc, char** argv);
void ss_commands_from_keyboard(_parseblk* pb);

// A command failed: the run stops when the on-error policy says so.
void ss_mark_error(_parseblk* pb);

// Who follows the commands as they run (a rehearsal, which reports each
// failure by file and line): told as each command line starts, and when a
// command or a command file's line fails. Null: nobody.
struct ss_command_watch {
    void (*starts)(_parseblk* pb);
    void (*fails)(_parseblk* pb);
};
void ss_set_command_watch(const ss_command_watch* watch);
