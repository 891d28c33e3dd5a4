// The keyword-table parser: walks a tree of static keyword tables over one
// command line, converting values, running action routines and printing
// "?" help. Results are parse statuses (corvane_state.h).
#pragma once

#include <cstdint>

#include "corvane_state.h"

// Flags of a keyword-table entry.
enum : uint32_t {
    kw_decimal = 0x0001,
    kw_octal = 0x0002,
    kw_hex = 0x0004,
    kw_string = 0x0008,
    kw_assign = 0x0010,
    kw_hidden = 0x0020,
    kw_free_text = 0x0040,
    kw_unmatchable = 0x0080,
    kw_full_word = 0x0100,
    kw_disabled = 0x0200,
    kw_list = 0x0400,
    kw_last = 0x8000,
};

struct _kw_desc {
    uint32_t flags;
    uint32_t reserved;
    ss_routine action;
    const _kw_desc* next;
    const char* text;
    // The command's dispatch routine, chosen when the entry matches (as an
    // action routine that only chose it would); null: the entry chooses none.
    ss_routine dispatch = nullptr;
};

struct _parser_context {
    const _kw_desc* entry;
    char* token;
    uint32_t token_length;
};

// Parses the text described by pb->cursor / pb->remaining against `table`.
int ss_parse(const _kw_desc* table, _parseblk* pb);

// The parser's own pieces, for whatever else must read a line as it does
// (completion at the keyboard):

// One word of a line as the parser cuts it, from `pos` on past blanks: a
// bare word runs to a blank or "=", a bracketed one (quotes, parentheses)
// to its matching closer, nested pairs kept inside and the blanks after
// the opener dropped.
struct ss_word {
    size_t start = 0;       // its first character, an opener included
    size_t end = 0;         // one past its last, a closer included
    size_t text_start = 0;  // the word as the parser takes it: [text_start, text_end)
    size_t text_end = 0;
    bool bracketed = false;
    bool closed = true;     // false: a bracket that the text ends inside
};
// False when only blanks are left.
bool ss_split_word(const char* text, size_t size, size_t pos, ss_word& word);

// The entry of `table` the word selects: parse_ok with *entry set,
// parse_ambiguous, or parse_syntax_error when none does. Keywords match
// without regard to case and as any unambiguous prefix (not kw_full_word
// ones); a free-text entry takes any word the keywords before it did not.
int ss_match_keyword(const _kw_desc* table, const char* word, size_t length, const _kw_desc** entry);
// Whether the word begins the keyword, without regard to case.
bool ss_is_keyword_prefix(const char* word, size_t length, const char* keyword);

// What "?" help says a keyword's value is ("(decimal value)"), by its
// flags; empty for a keyword that takes none.
const char* ss_value_description(uint32_t flags);

// The message of a parse status as the command loop and --check show it,
// without "Error: " ("Syntax error at or near here"); null for parse_ok,
// parse_action_failed (the routine said why) and parse_help_shown.
const char* ss_parse_status_text(int status);

// Returns the keyword of the tree below `table` that equals `name` (ignoring
// case), or null when there is none.
const char* cci_scan_for_noconflict(uint32_t name_length, const char* name, const _kw_desc* table);
