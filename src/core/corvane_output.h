// The session's output: the one stream every command prints to, the screen
// at first. Something that collects what commands print (a regression
// reference being recorded, a check gathering a parse's messages, a
// machine-readable form of the output) switches it; no command needs to
// know which stream it is.
#pragma once

#include <cstdio>

namespace ss_detail {
extern FILE* output;
}

// Where commands print now.
inline FILE* ss_out() { return ss_detail::output; }
// Makes `stream` the output; the caller keeps the stream it replaced when
// it is to come back (a recording that spans commands).
void ss_set_out(FILE* stream);

// For the length of a scope, the output goes to `stream`; the one before
// comes back at its end.
class ss_output_switch {
public:
    explicit ss_output_switch(FILE* stream);
    ~ss_output_switch();
    ss_output_switch(const ss_output_switch&) = delete;
    ss_output_switch& operator=(const ss_output_switch&) = delete;

private:
    FILE* before_;
};
