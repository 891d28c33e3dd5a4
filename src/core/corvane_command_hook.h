// How a command layer runs further commands of its own (a regression replay
// runs the commands of its reference), and asks whether a line it composed
// is one complete command (a capture proves each line it writes so):
// through the command loop and the parser, which sit above it and install
// themselves here.
#pragma once

#include <cstdint>
#include <string>

#include "corvane_state.h"

using ss_command_runner = void (*)(_parseblk* pb, char* text, const uint32_t* delay);
void ss_set_command_runner(ss_command_runner runner);
// Parses and executes one command line; nothing when no loop is installed.
void ss_run_command(_parseblk* pb, char* text, const uint32_t* delay);

// True when the text parses as one complete command; otherwise false and
// the parser's message (without "Error: ") in `message`.
using ss_command_checker = bool (*)(const char* text, std::string& message);
void ss_set_command_checker(ss_command_checker checker);
// True when no checker is installed (a unit test without a session).
bool ss_check_command(const char* text, std::string& message);
