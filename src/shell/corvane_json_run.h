// The run as JSON Lines (--output json): each command, from any source,
// written to standard output as one object when it ends (command, source,
// result, ok, messages), with nothing else there: no banner, no echoes, no
// prompts. A list's members are written as they come, so a long list is
// never held whole.
#pragma once

#include <cstdio>

class ss_json_run {
public:
    explicit ss_json_run(FILE* out);
    ~ss_json_run();
    ss_json_run(const ss_json_run&) = delete;
    ss_json_run& operator=(const ss_json_run&) = delete;

    // True when any command failed (or printed an error) since the start.
    bool any_failed() const;
};
