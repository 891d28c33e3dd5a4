// Command files: the FILE command and the loop that runs a file's lines.
#pragma once

#include <cstdio>
#include <string>

#include "corvane_state.h"

void ss_commands_from_file(FILE* file, _parseblk* pb);

// Where the command running now comes from: the innermost command file
// and its line (from 1). Null outside command files.
struct ss_file_position {
    std::string name;
    long line = 0;
};
const ss_file_position* ss_current_file_position();
// How many FILE commands of the run could not open their file.
unsigned ss_unreadable_command_files();
int ss_dr_filename(_parseblk* pb);
