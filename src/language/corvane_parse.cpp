/*
 * Parses one command line against a tree of keyword tables. ss_parse first checks that every
 * character is printable. It then repeatedly cuts a word (get_token over ss_split_word), picks an
 * entry of the current table with ss_match_keyword, takes an "=" and a value when the entry's
 * flags ask for them, reports the entry to the observer, records its dispatch routine, runs its
 * action and moves to the entry's next table. All movement over the text goes through set_cursor,
 * which keeps cursor + remaining equal to the fixed end of the line, so a failure can leave the
 * cursor on the character a caret should mark. A "?" where a keyword or value belongs prints the
 * choices and ends the parse with parse_help_shown.
 */
#include "corvane_parse.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Character classes of the command language.
constexpr char separator_char = ' ';
constexpr char assign_char = '=';
constexpr char ques_char = '?';
constexpr char open_str_delim = '"';
constexpr char close_str_delim = '"';

// Printable ASCII only: a tab, a newline or any byte above 0x7E makes legal() refuse the whole
// line.
bool legal_char(char c) { return c >= 0x20 && c <= 0x7E; }
bool parse_start_list(char c) { return c == '(' || c == '"'; }
// A double quote both opens and closes a bracketed word, so inside brackets any '"' ends a nesting
// level just as ')' does; only '(' opens a new one.
bool parse_end_list(char c) { return c == '"' || c == ')'; }

// The cursor and the remaining count always move together.
char* text_end(const _parseblk* pb) { return pb->cursor + pb->remaining; }

// Keeps the end of the text fixed and recomputes remaining from it. The position may lie before
// the cursor (back_over_token does this) but must not pass the end, or the unsigned count wraps.
void set_cursor(_parseblk* pb, char* position) {
    char* end = text_end(pb);
    pb->cursor = position;
    pb->remaining = static_cast<uint32_t>(end - position);
}

void skip_separators(_parseblk* pb) {
    while (pb->remaining > 0 && *pb->cursor == separator_char) set_cursor(pb, pb->cursor + 1);
}

// Checks every remaining character before any token is taken, so one illegal byte fails the whole
// line with parse_syntax_error and the cursor left at its start.
int legal(_parseblk* pb, _parser_context*) {
    for (uint32_t i = 0; i < pb->remaining; ++i)
        if (!legal_char(pb->cursor[i])) return parse_syntax_error;
    return parse_ok;
}

// Sets ctx->token and token_length to point into the line itself, so nothing is copied, and leaves
// the cursor just past the word's closer. On parse_token_not_found the cursor is put back where it
// was, blanks included.
int get_token(_parseblk* pb, _parser_context* ctx) {
    char* start = pb->cursor;
    ss_word word;
    if (!ss_split_word(pb->cursor, pb->remaining, 0, word)) {
        set_cursor(pb, start);
        return parse_token_not_found;
    }
    char* text = pb->cursor;
    if (!word.bracketed) {
        // An "=" where a word belongs would be an empty token that matches
        // any keyword as a prefix (or converts to 0): refuse it here.
        if (word.text_end == word.text_start) {
            set_cursor(pb, text + word.start);
            return parse_syntax_error;
        }
    } else if (!word.closed) {
        // An unclosed quote or bracket would otherwise drop the rest of the
        // command silently (SHOW VDISK "abc listing every disk): refuse it,
        // with the cursor on the opener.
        set_cursor(pb, text + word.start);
        return parse_syntax_error;
    } else if (word.text_end == word.text_start) {
        // An empty pair is no token.
        set_cursor(pb, start);
        return parse_token_not_found;
    }
    ctx->token = text + word.text_start;
    ctx->token_length = static_cast<uint32_t>(word.text_end - word.text_start);
    set_cursor(pb, text + word.end);
    return parse_ok;
}

// Puts the cursor on the first character of the token, so the caret stands
// under it: stepping back by the token's length alone would land inside the
// token when separators were skipped after it or a closer followed it.
void back_over_token(_parseblk* pb, const _parser_context* ctx) { set_cursor(pb, ctx->token); }

// An ambiguous token leaves the cursor just past it, which fits the "at or before here" message;
// any other failure puts the cursor back on the token. For a free-text entry the token itself
// becomes the string value that tell_observer and action routines read.
int find_match(_parseblk* pb, _parser_context* ctx, const _kw_desc* table) {
    const _kw_desc* entry = nullptr;
    int status = ss_match_keyword(table, ctx->token, ctx->token_length, &entry);
    if (status == parse_ambiguous) return status;
    if (status != parse_ok) {
        back_over_token(pb, ctx);
        return status;
    }
    ctx->entry = entry;
    if (entry->flags & kw_free_text) {
        pb->string_length = ctx->token_length;
        pb->string_value = ctx->token;
    }
    return parse_ok;
}

// Reached when "?" stands where the "=" belongs. An entry with no value flags has an empty
// description because its values are the keywords of its next table, which "=?" lists through
// proc_help.
int proc_help_assign(_parser_context* ctx) {
    std::fputs(" = ", ss_out());
    const char* text = ss_value_description(ctx->entry->flags);
    std::fputs(*text ? text : "[get help at a lower level]", ss_out());
    return parse_help_shown;
}

int proc_assign(_parseblk* pb, _parser_context* ctx) {
    skip_separators(pb);
    // The text ends right after the keyword, so the "=" is still owed: the command is incomplete
    // rather than wrong.
    if (pb->remaining == 0) return parse_incomplete;
    if (*pb->cursor == assign_char) {
        // Only the "=" is consumed here; blanks after it are skipped by whatever reads the value
        // next.
        set_cursor(pb, pb->cursor + 1);
        return parse_ok;
    }
    if (*pb->cursor == ques_char) {
        std::fputs("\n  The only option is:", ss_out());
        return proc_help_assign(ctx);
    }
    return parse_syntax_error;
}

// Lists, in table order, every entry that is neither hidden nor disabled and has text, unmatchable
// entries included. "The only option" is printed only when the first entry already carries
// kw_last, that is, for a one-entry table.
int proc_help(const _kw_desc* table) {
    bool single = table->flags & kw_last;
    std::fputs(single ? "\n  The only option is:" : "\n  The options are:", ss_out());
    for (const _kw_desc* entry = table;; ++entry) {
        if (!(entry->flags & (kw_hidden | kw_disabled)) && entry->text)
            std::fprintf(ss_out(), "\n    %s", entry->text);
        if (entry->flags & kw_last) break;
    }
    return parse_help_shown;
}

// The value runs from the opening quote to the next quote, with no nesting or escapes, and keeps
// its blanks. For example, `"a b" x` gives string_value "a b" (length 3) and leaves the cursor on
// the blank before x. An empty pair or a missing closer fails with the cursor put back where it
// was, before the blanks.
int cvt_stg_to_ascid(_parseblk* pb, _parser_context*) {
    char* start = pb->cursor;
    skip_separators(pb);
    if (pb->remaining == 0) {
        set_cursor(pb, start);
        return parse_syntax_error;
    }
    if (*pb->cursor != open_str_delim) {
        if (*pb->cursor == ques_char) {
            std::fputs((std::string("\n  The only option is: ") + ss_value_description(kw_string)).c_str(), ss_out());
            return parse_help_shown;
        }
        set_cursor(pb, start);
        return parse_syntax_error;
    }
    char* value = pb->cursor + 1;
    char* close = static_cast<char*>(std::memchr(value, close_str_delim, text_end(pb) - value));
    if (!close || close == value) {
        set_cursor(pb, start);
        return parse_syntax_error;
    }
    pb->string_value = value;
    pb->string_length = static_cast<uint32_t>(close - value);
    set_cursor(pb, close + 1);
    return parse_ok;
}

// Single-value conversions of [text, text + length) into *out.
bool dec_digits(const char* text, uint32_t length, uint32_t* out) {
    // An empty range converts to 0; *out is written only on success.
    uint32_t value = 0;
    for (uint32_t i = 0; i < length; ++i) {
        char c = text[i];
        // 429496729 is the largest value that can be multiplied by 10 without the multiply itself
        // wrapping.
        if (c < '0' || c > '9' || value > 429496729u) return false;
        uint32_t next = value * 10u + static_cast<uint32_t>(c - '0');
        // Catches the add wrapping: from 429496729, digit 6 gives 4294967296, which wraps to 0 and
        // is less than 4294967290. So "4294967296" is refused and "4294967295" passes.
        if (next < value * 10u) return false;
        value = next;
    }
    *out = value;
    return true;
}

bool hex_digits(const char* text, uint32_t length, uint32_t* out) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < length; ++i) {
        int c = std::toupper(static_cast<unsigned char>(text[i]));
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        // A set top nibble would be shifted out, so a ninth significant digit fails, while leading
        // zeros cost nothing ("000000001" gives 1).
        if (value & 0xF0000000u) return false;
        value = (value << 4) | digit;
    }
    *out = value;
    return true;
}

bool oct_digits(const char* text, uint32_t length, uint32_t* out) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < length; ++i) {
        char c = text[i];
        // The same guard for three bits: 37777777777 (0xFFFFFFFF) is the largest octal value
        // accepted.
        if (c < '0' || c > '7' || (value & 0xE0000000u)) return false;
        value = (value << 3) | static_cast<uint32_t>(c - '0');
    }
    *out = value;
    return true;
}

using digits_fn = bool (*)(const char*, uint32_t, uint32_t*);

// On failure the cursor goes back to the first character of the value's token, so the caret marks
// it; pb->number keeps its old value.
int single_to_bin(_parseblk* pb, _parser_context* ctx, digits_fn digits) {
    if (!digits(ctx->token, ctx->token_length, &pb->number)) {
        back_over_token(pb, ctx);
        return parse_syntax_error;
    }
    return parse_ok;
}

int dec_to_bin(_parseblk* pb, _parser_context* ctx) { return single_to_bin(pb, ctx, dec_digits); }
int hex_to_bin(_parseblk* pb, _parser_context* ctx) { return single_to_bin(pb, ctx, hex_digits); }
int oct_to_bin(_parseblk* pb, _parser_context* ctx) { return single_to_bin(pb, ctx, oct_digits); }

// Elements are split at commas and blanks, and a run of them counts as one, so "1,,2" gives two
// numbers, and so does the bracketed "(1, 2)", whose token keeps its inner blanks. Each element is
// converted into pb->number and copied into number_list. More than ss_max_numbers elements, a bad
// element or no element at all fails with the cursor back on the token.
int number_list_to_bin(_parseblk* pb, _parser_context* ctx, digits_fn digits) {
    pb->number_count = 0;
    const char* p = ctx->token;
    const char* end = ctx->token + ctx->token_length;
    for (;;) {
        while (p < end && (*p == ',' || *p == separator_char)) ++p;
        if (p == end) break;
        const char* element = p;
        while (p < end && *p != ',' && *p != separator_char) ++p;
        if (pb->number_count == ss_max_numbers ||
            !digits(element, static_cast<uint32_t>(p - element), &pb->number)) {
            back_over_token(pb, ctx);
            return parse_syntax_error;
        }
        pb->number_list[pb->number_count++] = pb->number;
    }
    if (pb->number_count == 0) {
        back_over_token(pb, ctx);
        return parse_syntax_error;
    }
    return parse_ok;
}

int dec_list_to_bin(_parseblk* pb, _parser_context* ctx) { return number_list_to_bin(pb, ctx, dec_digits); }
int hex_list_to_bin(_parseblk* pb, _parser_context* ctx) { return number_list_to_bin(pb, ctx, hex_digits); }
int oct_list_to_bin(_parseblk* pb, _parser_context* ctx) { return number_list_to_bin(pb, ctx, oct_digits); }

// A string takes precedence over the number bases, and hex over octal over decimal. A free-text
// numeric entry converts the very token it matched with. Any other numeric entry first takes the
// next word as its value, so a keyword followed by nothing makes the command incomplete.
int proc_cvt_flags(_parseblk* pb, _parser_context* ctx) {
    uint32_t flags = ctx->entry->flags;
    if (flags & kw_string) return cvt_stg_to_ascid(pb, ctx);
    if (!(flags & (kw_hex | kw_octal | kw_decimal))) return parse_ok;

    if (!(flags & kw_free_text)) {
        int status = get_token(pb, ctx);
        if (status == parse_syntax_error) return status;
        if (status != parse_ok) return parse_incomplete;
    }
    bool list = flags & kw_list;
    if (ctx->token[0] == ques_char) {
        std::string help = std::string("\n  The only option is: ") + ss_value_description(flags);
        // The list form of the hexadecimal help has always ended without its ")".
        if ((flags & kw_hex) && list) help.pop_back();
        std::fputs(help.c_str(), ss_out());
        return parse_help_shown;
    }
    if (flags & kw_hex) return list ? hex_list_to_bin(pb, ctx) : hex_to_bin(pb, ctx);
    if (flags & kw_octal) return list ? oct_list_to_bin(pb, ctx) : oct_to_bin(pb, ctx);
    return list ? dec_list_to_bin(pb, ctx) : dec_to_bin(pb, ctx);
}

// Keyword-conflict check.
constexpr int max_conflict_levels = 12;

// The name must be NUL-terminated at name_length. Example: "Disk" equals "DISK", but "Dis" does
// not, because the keyword goes on past the name.
bool check_for_noconflict(uint32_t name_length, const char* name, const char* keyword) {
    for (uint32_t i = 0; i < name_length; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) !=
            std::toupper(static_cast<unsigned char>(keyword[i])))
            return false;
    return keyword[name_length] == '\0' && name[name_length] == '\0';
}

// Searches depth first, each entry's next table before the entry's own text. path holds the tables
// of the current chain, so a table that is already an ancestor is not entered again, which stops
// loops; a table reachable along two chains is searched twice. Hidden, free-text and unmatchable
// entries are skipped with their subtrees; disabled ones are not compared, but their subtrees are
// searched.
const char* recursive_noconflict(int depth, const _kw_desc** path, uint32_t name_length, const char* name,
                                 const _kw_desc* table) {
    // At the twelfth level only this branch gives up with null; the levels above go on with their
    // remaining entries.
    if (depth >= max_conflict_levels) {
        std::fputs("\nError: Max levels exceeded when checking for conflict", ss_out());
        return nullptr;
    }
    path[depth] = table;
    for (const _kw_desc* entry = table;; ++entry) {
        if (!(entry->flags & (kw_hidden | kw_free_text | kw_unmatchable))) {
            if (entry->next) {
                bool on_path = false;
                for (int i = 0; i <= depth && !on_path; ++i) on_path = path[i] == entry->next;
                if (!on_path) {
                    const char* found = recursive_noconflict(depth + 1, path, name_length, name, entry->next);
                    if (found) return found;
                }
            }
            if (!(entry->flags & kw_disabled) && check_for_noconflict(name_length, name, entry->text))
                return entry->text;
        }
        if (entry->flags & kw_last) break;
    }
    return nullptr;
}

// The value the entry took: a quoted string or free text as the parse
// block holds it, a number as its token; none for a plain keyword.
void tell_observer(_parseblk* pb, const _parser_context& ctx) {
    uint32_t flags = ctx.entry->flags;
    if (flags & (kw_string | kw_free_text))
        pb->observe(pb->observe_context, ctx.entry, pb->string_value, pb->string_length);
    else if (flags & (kw_hex | kw_octal | kw_decimal))
        pb->observe(pb->observe_context, ctx.entry, ctx.token, ctx.token_length);
    else
        pb->observe(pb->observe_context, ctx.entry, nullptr, 0);
}

}  // namespace

// Returns parse_ok, a parse status, parse_help_shown or an action routine's nonzero result.
// pb->state must be set whenever an entry carries a dispatch routine.
int ss_parse(const _kw_desc* table, _parseblk* pb) {
    _parser_context ctx{table, nullptr, 0};
    pb->command_start = pb->cursor;
    if (pb->remaining == 0) return parse_syntax_error;
    if (legal(pb, &ctx) != parse_ok) return parse_syntax_error;
    int first = get_token(pb, &ctx);
    if (first == parse_syntax_error) return first;
    // No first word at all, only blanks or an empty pair, counts as incomplete, unlike a word
    // missing later on.
    if (first != parse_ok) return parse_incomplete;

    const _kw_desc* current = table;
    for (;;) {
        ctx.entry = current;
        // Checked before matching, since a free-text entry would otherwise take "?" as its value.
        if (ctx.token[0] == ques_char) return proc_help(current);

        int status = find_match(pb, &ctx, current);
        if (status != parse_ok) return status;

        if (ctx.entry->flags & kw_assign) {
            status = proc_assign(pb, &ctx);
            if (status != parse_ok) return status;
        } else {
            skip_separators(pb);
        }
        status = proc_cvt_flags(pb, &ctx);
        if (status != parse_ok) return status;
        // The observer sees each entry after its value is converted and before its action runs.
        if (pb->observe) tell_observer(pb, ctx);

        // A later entry's dispatch replaces an earlier one's, so the deepest keyword that names
        // one decides the command's routine.
        if (ctx.entry->dispatch) pb->state->dispatch = ctx.entry->dispatch;
        if (ctx.entry->action) {
            // Actions run in order as their keywords are reached; a nonzero result ends the parse
            // with that status, and no later word is read.
            status = ctx.entry->action(pb);
            if (status != 0) return status;
        }
        // An entry with no next table ends the command: only blanks may follow it.
        if (!ctx.entry->next) {
            skip_separators(pb);
            if (pb->remaining == 0) return parse_ok;
            if (*pb->cursor == ques_char) {
                std::fputs("\n  This command has no additional keywords or parameters", ss_out());
                return parse_help_shown;
            }
            return parse_syntax_error;
        }
        current = ctx.entry->next;
        status = get_token(pb, &ctx);
        if (status == parse_syntax_error) return status;
        // The line may stop after any keyword that has a next table without this being an error.
        if (status != parse_ok) return parse_ok;
    }
}

// path holds one table per level, which is enough for max_conflict_levels levels.
const char* cci_scan_for_noconflict(uint32_t name_length, const char* name, const _kw_desc* table) {
    const _kw_desc* path[max_conflict_levels];
    return recursive_noconflict(0, path, name_length, name, table);
}

// An "=" right at pos gives an empty bare word (start, end and text bounds all equal pos). Inside
// brackets, nesting works as in this example: `"x(y)z"` goes to depth 2 at '(', back to 1 at ')',
// and closes at the final quote with the text x(y)z.
bool ss_split_word(const char* text, size_t size, size_t pos, ss_word& word) {
    while (pos < size && text[pos] == separator_char) ++pos;
    if (pos == size) return false;
    word = ss_word{};
    word.start = pos;
    if (!parse_start_list(text[pos])) {
        size_t q = pos;
        while (q < size && text[q] != separator_char && text[q] != assign_char) ++q;
        word.end = word.text_end = q;
        word.text_start = pos;
        return true;
    }
    // Bracketed: quotes and parentheses, nested pairs kept inside.
    word.bracketed = true;
    size_t p = pos + 1;
    while (p < size && text[p] == separator_char) ++p;
    word.text_start = p;
    int depth = 1;
    for (; p < size; ++p) {
        if (parse_end_list(text[p])) {
            if (--depth == 0) break;
        } else if (text[p] == '(') {
            ++depth;
        }
    }
    if (p >= size) {
        word.closed = false;
        word.end = word.text_end = size;
        return true;
    }
    word.text_end = p;
    word.end = p + 1;
    return true;
}

// The scan follows table order: an exact match returns at once, but a second prefix match met
// before it returns parse_ambiguous. A prefix of a kw_full_word entry is ignored unless a
// candidate is already held, in which case it too is ambiguous. A free-text entry ends the scan
// and yields the single prefix candidate if there is one.
int ss_match_keyword(const _kw_desc* table, const char* word, size_t length, const _kw_desc** found) {
    const _kw_desc* candidate = nullptr;
    for (const _kw_desc* entry = table;; ++entry) {
        if (!(entry->flags & (kw_unmatchable | kw_disabled))) {
            if (entry->flags & kw_free_text) {
                *found = candidate ? candidate : entry;
                return parse_ok;
            }
            if (ss_is_keyword_prefix(word, length, entry->text)) {
                if (length == std::strlen(entry->text)) {
                    *found = entry;
                    return parse_ok;
                }
                if (candidate) return parse_ambiguous;
                if (!(entry->flags & kw_full_word)) candidate = entry;
            }
        }
        if (entry->flags & kw_last) break;
    }
    if (!candidate) return parse_syntax_error;
    *found = candidate;
    return parse_ok;
}

bool ss_is_keyword_prefix(const char* word, size_t length, const char* keyword) {
    // A word longer than the keyword cannot be its prefix; an empty word is a prefix of every
    // keyword.
    if (std::strlen(keyword) < length) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::toupper(static_cast<unsigned char>(word[i])) != std::toupper(static_cast<unsigned char>(keyword[i])))
            return false;
    return true;
}

const char* ss_value_description(uint32_t flags) {
    bool list = flags & kw_list;
    // The checks go string, hex, octal, decimal, so an entry with several value flags is described
    // by the first of them.
    if (flags & kw_string) return "(string enclosed in quotes)";
    if (flags & kw_hex) return list ? "(hexadecimal value, hexadecimal value,...)" : "(hexadecimal value)";
    if (flags & kw_octal) return list ? "(octal value, octal value,...)" : "(octal value)";
    if (flags & kw_decimal) return list ? "(decimal value, decimal value,...)" : "(decimal value)";
    return "";
}

const char* ss_parse_status_text(int status) {
    switch (status) {
    case parse_token_not_found: return "Token not found";
    case parse_ambiguous: return "Ambiguous keyword at or before here";
    case parse_incomplete: return "Incomplete command";
    case parse_syntax_error: return "Syntax error at or near here";
    case parse_no_resources: return "Insufficient resources";
    default: return nullptr;
    }
}
