#include "corvane_complete.h"

#include <cstring>

#include "corvane_kwt_text.h"
#include "corvane_object_info.h"

namespace {

bool is_opener(char c) { return c == '(' || c == '"'; }

// One word of the line as the parser cuts it (ss_split_word). `open` marks
// a word that runs to the end of the text: the word still being typed.
struct word {
    size_t start = 0;   // first character, opener included
    size_t end = 0;     // one past the last character, closer included
    bool open = false;
    bool quoted = false;
    std::string text;   // as the parser sees it: brackets and leading blanks off
};

bool next_word(const std::string& s, size_t& pos, word& w) {
    ss_word cut;
    if (!ss_split_word(s.data(), s.size(), pos, cut)) {
        pos = s.size();
        return false;
    }
    w = word{};
    w.start = cut.start;
    w.end = cut.end;
    w.quoted = cut.bracketed;
    w.open = cut.end == s.size();
    w.text = s.substr(cut.text_start, cut.text_end - cut.text_start);
    pos = cut.end;
    return true;
}

// The entry of `table` the parser would take for `token`, or null (no
// match, or ambiguous).
const _kw_desc* match(const _kw_desc* table, const std::string& token) {
    const _kw_desc* entry = nullptr;
    return ss_match_keyword(table, token.data(), token.size(), &entry) == parse_ok ? entry : nullptr;
}

// The keyword right before a name position says which kind of object it
// names; the action routines behind these keywords pick the same kind.
struct named {
    const char* keyword;
    ss_object_kind kind;
};
constexpr named kinds_named[] = {
    {ss_text_system, kind_system},   {ss_text_cell, kind_system},       {ss_text_disk, kind_disk},
    {ss_text_disk_group, kind_disk_group}, {ss_text_group, kind_disk_group}, {ss_text_dr_group, kind_dr_group},
    {ss_text_folder, kind_folder},   {ss_text_host, kind_host},         {ss_text_lun, kind_lun},
    {ss_text_monitor, kind_monitor}, {ss_text_power, kind_power},       {ss_text_vdisk, kind_vdisk},
    {ss_text_storage, kind_vdisk},   {ss_text_restart, kind_power},     {ss_text_shutdown, kind_power},
};
// Every kind a keyword names is one the object list can hold.
constexpr bool all_kinds_listed() {
    for (const named& n : kinds_named)
        if (n.kind <= kind_all || n.kind >= kind_count) return false;
    return true;
}
static_assert(all_kinds_listed());

int kind_named_by(const char* keyword) {
    for (const named& n : kinds_named)
        if (keyword == n.keyword) return n.kind;
    return -1;
}

// A name holding a closer cannot be bracketed, so it cannot be typed as one
// word: it is not offered. The others are bracketed when they hold a blank,
// a backslash or an "=", or start with a bracket, so the parser reads them
// back whole.
bool quotable(const char* name) { return !std::strpbrk(name, "\")"); }
std::string as_typed(const char* name) {
    bool needs = std::strpbrk(name, " \\=") || is_opener(name[0]);
    return needs ? std::string("\"") + name + "\"" : std::string(name);
}

void offer_names(ss_completion& out, const _parseblk* pb, int kind, const word& typed) {
    if (!pb || !pb->state || kind < 0) return;
    std::string prefix = typed.text;
    for (const _object_info* o = pb->state->object_list; o; o = o->next) {
        if (o->kind != kind || !o->name || !quotable(o->name)) continue;
        if (std::strncmp(o->name, prefix.c_str(), prefix.size()) != 0) continue;
        out.choices.push_back(as_typed(o->name));
    }
}

// The choices of `table` for the word being typed.
void offer_table(ss_completion& out, const _kw_desc* table, const word& typed, const _parseblk* pb, int kind) {
    for (const _kw_desc* entry = table;; ++entry) {
        if (!(entry->flags & (kw_unmatchable | kw_disabled))) {
            if (entry->flags & kw_free_text) {
                if (!(entry->flags & kw_hidden)) out.description = entry->text;
                offer_names(out, pb, kind, typed);
                break;
            }
            // A bracketed word is a value, never completed into a keyword.
            bool prefix = !typed.quoted && ss_is_keyword_prefix(typed.text.data(), typed.text.size(), entry->text);
            bool shown = !(entry->flags & kw_hidden) || typed.text.size() == std::strlen(entry->text);
            if (prefix && shown)
                out.choices.push_back(std::string(entry->text) + ((entry->flags & kw_assign) ? "=" : ""));
        }
        if (entry->flags & kw_last) break;
    }
}

}  // namespace

ss_completion ss_complete_line(const _kw_desc* table, _parseblk* pb, const std::string& line, size_t cursor) {
    ss_completion out;
    const std::string text = line.substr(0, cursor < line.size() ? cursor : line.size());
    // Where the word being typed starts, also when the words before it do
    // not parse: a line editor replaces from there.
    out.word_start = text.size();
    word w;
    for (size_t p = 0; p < text.size();) {
        if (text[p] == '=') {
            ++p;
        } else if (!next_word(text, p, w)) {
            break;
        } else if (w.open) {
            out.word_start = w.start;
            break;
        }
    }
    for (char c : text)
        if (c < 0x20 || c > 0x7E) return out;  // the parser refuses the whole line

    const _kw_desc* current = table;
    const char* verb = nullptr;
    const char* previous = nullptr;  // the keyword that led to `current`
    size_t pos = 0;
    for (;;) {
        word typed;
        typed.start = typed.end = text.size();
        if (next_word(text, pos, w)) {
            if (w.open) typed = w;
        } else {
            w.open = true;
        }
        if (w.open) {
            if (!typed.text.empty() && typed.text[0] == '?') return out;
            out.word_start = typed.start;
            int kind = (verb != ss_text_add && previous) ? kind_named_by(previous) : -1;
            offer_table(out, current, typed, pb, kind);
            return out;
        }
        if (w.text.empty() || w.text[0] == '?') return out;
        const _kw_desc* entry = match(current, w.text);
        if (!entry) return out;
        if (!(entry->flags & kw_free_text)) {
            if (!verb) verb = entry->text;
            previous = entry->text;
        } else {
            previous = nullptr;
        }

        if (entry->flags & kw_assign) {
            while (pos < text.size() && text[pos] == ' ') ++pos;
            if (pos == text.size()) {
                out.word_start = pos;
                out.choices.push_back("=");
                return out;
            }
            if (text[pos] != '=') return out;
            ++pos;
        }
        uint32_t flags = entry->flags;
        if (flags & kw_string) {
            while (pos < text.size() && text[pos] == ' ') ++pos;
            size_t close = pos < text.size() && text[pos] == '"' ? text.find('"', pos + 1) : std::string::npos;
            if (close == std::string::npos || close + 1 == text.size()) {
                if (pos < text.size() && text[pos] != '"') return out;
                out.word_start = pos;
                out.description = ss_value_description(flags);
                return out;
            }
            pos = close + 1;
        } else if ((flags & (kw_hex | kw_octal | kw_decimal)) && !(flags & kw_free_text)) {
            word value;
            if (!next_word(text, pos, value) || value.open) {
                out.word_start = value.open ? value.start : text.size();
                out.description = ss_value_description(flags);
                return out;
            }
        }
        if (!entry->next) return out;
        current = entry->next;
    }
}
