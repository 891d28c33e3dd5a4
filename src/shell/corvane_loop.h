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
// failure by file and line; the JSON output, which writes each command as
// an object): told as each command line starts (with its text), when a
// command or a command file's line fails, and as the command ends. Any
// member may be null. Watches are told in the order they were added.
struct ss_command_watch {
    void (*starts)(_parseblk* pb, const char* text);
    void (*fails)(_parseblk* pb);
    void (*ends)(_parseblk* pb);
};
void ss_add_command_watch(const ss_command_watch* watch);
void ss_remove_command_watch(const ss_command_watch* watch);

// Whether the sources echo each command line after the prompt (and the
// keyboard shows its prompt): not when a program reads the output.
void ss_set_echo(bool echo);
bool ss_echo();
