// The keyboard history kept between sessions: a private file of one command
// line a line, read at start and added to after each line.
#pragma once

#include <string>
#include <vector>

// $TALO_HISTORY when set, else ~/.talo_history; empty when neither can be named.
std::string ss_history_path();
// Whether a line may be kept, in the file and in memory: not a blank one,
// nor one whose parse reaches a password value, however it spells the
// keyword; nor, when it does not parse as a whole command, one holding an
// abbreviation of PASSWORD before an "=".
bool ss_history_keeps(const std::string& line);
// The line with the value of every PASSWORD= it gives (any abbreviation,
// any case) written as "********": how a command line is shown where it
// is kept (the JSON output's "command").
std::string ss_mask_passwords(const std::string& line);
// The lines of the file that may be kept, oldest first; none when it is
// missing, a symbolic link or not a regular file.
std::vector<std::string> ss_history_load(const std::string& path);
// How many lines the file keeps: the last ones.
inline constexpr size_t ss_history_kept = 1000;
// Appends one line, creating the file readable by its owner alone, and
// trims the file to its last ss_history_kept lines. False, and nothing
// written, when the path is a symbolic link or not a regular file.
bool ss_history_append(const std::string& path, const std::string& line);
