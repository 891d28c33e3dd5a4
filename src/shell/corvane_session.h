// One session of the command side from start to end: the parse block and
// session state made, the reset before each command, the release of a
// command's working memory after it, and the release of everything at the
// end. The program, the tests, the fuzzers and the benchmarks all use it.
#pragma once

#include <string>
#include <vector>

#include "corvane_parse.h"

#include "corvane_state.h"

// Empties the allocation tracker, sets the session-wide settings to their
// start values, and allocates the parse block and session state (with an
// empty fenn_flags and the options at their start values). ss_out() is the
// caller's to set.
_parseblk* ss_session_create();

// Before each command: the working half of the session state zeroed, the
// incomplete-command routine preset as the dispatch routine, a new empty
// label path. Nothing is released here: a command file's lines run inside
// the FILE command, whose working memory outlives them.
void ss_session_begin_command(_parseblk* pb);

// After each command: releases the working half's texts and what its
// requests left (sentences, reply, token tree); the selection, credentials,
// options and object list stay.
void ss_release_working_mem(_parseblk* pb);

// A line parsed in a session record of its own: the running session, its
// output and its input are not touched; no dispatch routine runs, nothing
// is sent.
struct ss_scratch_parse {
    int status = 0;               // of ss_parse
    bool complete = false;        // one whole command
    bool gives_password = false;  // the parse reached a password value
    long column = 0;              // where the parse stopped, from 1
    std::string said;             // what the action routines printed
    ss_routine dispatch = nullptr;  // the command's dispatch routine, when it chose one
    // Every entry the parse matched, in order, with the value it took.
    struct word {
        const _kw_desc* entry;
        bool has_value;
        std::string value;
    };
    std::vector<word> words;
};
ss_scratch_parse ss_parse_in_scratch(const char* text);
// Whether a line parses as one complete command; false with the parser's
// message otherwise.
bool ss_parses_as_command(const char* text, std::string& message);
// The parser's message for a scratch parse that did not make one complete
// command (without "Error: ").
std::string ss_scratch_message(const ss_scratch_parse& parsed);

// At the end: releases the working and the session memory and the two
// records, then everything still tracked.
void ss_session_destroy(_parseblk* pb);
