// Opening a file the user named, for reading: never through a symbolic link
// and only as a regular file, so that a FIFO cannot hang TALO and a device
// cannot feed it without end.
#pragma once

#include <cstdio>

// The open stream, or null with the reason in *reason (a static text).
// With `standard_input`, the name /dev/stdin stands for TALO's own standard
// input, which may also be a pipe or a terminal.
FILE* ss_open_for_reading(const char* name, const char** reason, bool standard_input = false);

// The reason an open with O_NOFOLLOW failed: a symbolic link at the name is
// said to be one (the system would say "Too many levels of symbolic links").
const char* ss_open_failure(const char* name, int error);
