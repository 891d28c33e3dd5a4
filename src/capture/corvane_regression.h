// Regression mode: REGRESSION CAPTURE records a reference of TALO's output,
// REGRESSION TEST replays one and counts the differences.
#pragma once

#include <cstdio>

#include "corvane_state.h"

int ss_ar_reg_create(_parseblk* pb);
int ss_dr_reg_create(_parseblk* pb);
int ss_dr_reg_create_exit(_parseblk* pb);
int ss_ar_reg_filename(_parseblk* pb);
int ss_dr_reg_filename(_parseblk* pb);

// While recording: writes a command line ("> " and the command) into the
// reference, before the command runs.
void ss_regression_record_command(const char* line);
// While recording: takes the current command's line back out of the
// reference (FILE: the lines of the file are recorded in its place).
void ss_regression_take_back_command(_parseblk* pb);
// True while recording when the token's value is written as "##IGNORE##".
bool ss_reg_ignore_token(_parseblk* pb, const char* name);

// The replay of an open reference: 0.
int ss_regression_test(_parseblk* pb, FILE* reference);

// What follows a command's expected output in a reference.
enum class ss_reference_next {
    end,        // the end of the reference
    command,    // a command line: the command is in the line buffer
    too_long,   // a command line over the limit of a command line: not run
    holds_nul,  // a command line holding a NUL byte: not run
};
// One command's comparison, then the next command line read into `line`
// (at least ss_max_line + 1 bytes).
ss_reference_next ss_regression_compare(FILE* reference, char* line);
// After a faulty command line: its expected lines passed over unread, then
// the next command line read as ss_regression_compare reads it.
ss_reference_next ss_regression_skip(FILE* reference, char* line);

// Whether a replay ran in this run, and the differences of all replays.
bool ss_regression_ran();
uint32_t ss_regression_total();
