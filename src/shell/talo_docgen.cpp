// Writes the documents made from the keyword tables, so that they list the
// commands the parser takes and never drift from it:
//
//   talo-docgen man OUT               the talo(1) manual page
//   talo-docgen bash OUT              the bash completion of talo
//   talo-docgen commands OUT          the command reference (Markdown)
//   talo-docgen sim-man HELP OUT      talo-sim(1) from the text of talo-sim --help
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "corvane_kwt.h"

namespace {

// An entry appears in the documents only when it is not hidden, disabled or unmatchable.
bool visible(const _kw_desc* e) { return !(e->flags & (kw_hidden | kw_disabled | kw_unmatchable)); }

// A table is a run of entries ending with the one flagged kw_last, and that last entry is still
// passed to f. The loop has no other bound, so table must be non-null and must contain a kw_last
// entry.
template <typename F>
void each_entry(const _kw_desc* table, F f) {
    for (const _kw_desc* e = table;; ++e) {
        f(e);
        if (e->flags & kw_last) break;
    }
}

// Roff text: backslashes doubled, a leading "." or "'" kept from being a request.
std::string roff_escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        // A backslash becomes \e, roff's printable backslash, and each hyphen becomes \-; for
        // example "--on" is written "\-\-on".
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // \& is a zero-width character, so a line that starts with a dot or a quote is printed as
    // text, not read as a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}


// The placeholder for an entry's value: "text" for a string, "number" for any of the three numeric
// bases, and nothing otherwise. In roff it is set in italics. For example, an assign entry SIZE
// with kw_decimal becomes SIZE=number through word_of.
std::string value_of(const _kw_desc* e, bool roff) {
    std::string value;
    if (e->flags & kw_string) value = "\"text\"";
    else if (e->flags & (kw_decimal | kw_hex | kw_octal)) value = "number";
    if (!value.empty() && roff) value = std::string("\\fI") + value + "\\fR";
    return value;
}

// The whole syntax below a keyword, as the tables accept it: a table whose
// entries come back to it is a set of options, written "[A] [B=value]"; a
// table of values leading back is written "A|B"; any other table is the
// choice of its entries, "{ A ... | B ... }". The walk follows each path
// until it comes back to a table on it, so every cycle is written once.
class syntax_walk {
public:
    // roff selects roff font escapes; otherwise the output is plain text, with free text written
    // between asterisks.
    explicit syntax_walk(bool roff) : roff_(roff) {}

    // One entry of `table` and all that may follow it.
    std::string entry(const _kw_desc* table, const _kw_desc* e) {
        // The table goes on the path, so an entry that returns to it is written as an option and
        // not followed again. Its ends result is not needed here.
        path_.push_back(table);
        bool ends = false;
        std::string text = with_rest(e, ends);
        path_.pop_back();
        return text;
    }

    std::string below(const _kw_desc* table) {
        // A null table, or one already on the path (a cycle), adds nothing; this is what ends the
        // recursion.
        if (!table || on_path(table)) return "";
        path_.push_back(table);
        std::vector<std::string> choices;
        // Options come back to this very table; entries that go back to
        // one before it are values, one of which is chosen.
        bool options = true;
        // Example: a table whose entries are A (next is this table) and B with kw_assign and
        // kw_string (next is this table) gives "[A] [B="text"]". An entry that ends, or that leads
        // elsewhere, turns the table into a choice instead.
        each_entry(table, [&](const _kw_desc* e) {
            if (!visible(e)) return;
            bool ends = false;
            choices.push_back(with_rest(e, ends));
            if (ends || !comes_back(e->next, table)) options = false;
        });
        path_.pop_back();
        // A table with no visible entry writes nothing, and its caller then appends no space.
        if (choices.empty()) return "";
        std::string text;
        if (options) {
            for (const std::string& c : choices) text += (text.empty() ? "[" : " [") + c + "]";
            return text;
        }
        // One choice is written bare, with no braces.
        if (choices.size() == 1) return choices.front();
        for (const std::string& c : choices) text += (text.empty() ? "{ " : " | ") + c;
        return text + " }";
    }

private:
    // The entry's word, its value, and what follows it; `ends` when it does
    // not come back to a table on the path.
    std::string with_rest(const _kw_desc* e, bool& ends) {
        // There are four cases. With no next table the entry ends. A next table on the path makes
        // it an option, and nothing is appended. A next table whose entries all return to the path
        // is a list of values, appended directly, as in MODE=FAST|SLOW. Anything else is walked
        // below, and the entry ends.
        std::string word = word_of(e);
        const _kw_desc* next = e->next;
        if (!next) {
            ends = true;
        } else if (on_path(next)) {
            // back to a table on the path: an option, the walk goes on there
        } else if (leads_back(next)) {
            word += values_of(next);
        } else {
            ends = true;
            std::string rest = below(next);
            if (!rest.empty()) word += " " + rest;
        }
        return word;
    }

    // The entry's next table is `table` itself, or a table of values that
    // all lead there.
    static bool comes_back(const _kw_desc* next, const _kw_desc* table) {
        // The entry returns either directly or through a table of values whose visible entries all
        // lead to table. A value table with no visible entry also counts as returning.
        if (next == table) return true;
        if (!next) return false;
        bool back = true;
        each_entry(next, [&](const _kw_desc* e) {
            if (visible(e) && e->next != table) back = false;
        });
        return back;
    }

    // A linear search; the path is only as deep as the nesting being written.
    bool on_path(const _kw_desc* table) const {
        for (const _kw_desc* t : path_)
            if (t == table) return true;
        return false;
    }
    // Every entry of the table goes back to a table on the path.
    bool leads_back(const _kw_desc* table) const {
        // A visible entry with no next table makes the answer false.
        bool back = true;
        each_entry(table, [&](const _kw_desc* e) {
            if (visible(e) && !(e->next && on_path(e->next))) back = false;
        });
        return back;
    }
    std::string word_of(const _kw_desc* e) const {
        // Free text names a value, so it is italic in roff and written *NAME* in plain text.
        // Keywords are bold in roff.
        if (e->flags & kw_free_text)
            return roff_ ? "\\fI" + roff_escape(e->text) + "\\fR" : std::string("*") + e->text + "*";
        std::string word = roff_ ? "\\fB" + roff_escape(e->text) + "\\fR" : std::string(e->text);
        // In roff, \: lets a long line break right after the "=".
        if (e->flags & kw_assign) word += roff_ ? "=\\:" : "=";
        return word + value_of(e, roff_);
    }
    std::string values_of(const _kw_desc* table) const {
        std::string text;
        each_entry(table, [&](const _kw_desc* e) {
            // In roff, a line may break after each bar: long value lists fit the page.
            if (visible(e)) text += (text.empty() ? "" : roff_ ? "|\\:" : "|") + word_of(e);
        });
        return text;
    }

    // Fixed for the walk's lifetime; write_commands_roff and write_commands_markdown each make a
    // separate walk for each top command.
    bool roff_;
    // The tables from the top command down to the one being walked; a table found here is a cycle
    // and is not written again.
    std::vector<const _kw_desc*> path_;
};

// A top-level command documented: the visible ones, and those hidden from
// "?" but typed in full (REGRESSION, DEBUG), marked as such.
bool documented(const _kw_desc* e) { return !(e->flags & (kw_disabled | kw_unmatchable)); }

// Writes one .TP paragraph per second-level entry of each documented top command, each holding the
// command word and the walked syntax.
void write_commands_roff(std::ostream& out) {
    each_entry(Corvane_kwt, [&](const _kw_desc* top) {
        if (!documented(top)) return;
        const char* typed_in_full = visible(top) ? "" : " (typed in full; not listed by ?)";
        // A top command with no next table takes no further words.
        if (!top->next) {
            out << ".TP\n.B " << top->text << "\n" << "Takes nothing more." << typed_in_full << "\n";
            return;
        }
        syntax_walk walk(true);
        each_entry(top->next, [&](const _kw_desc* second) {
            // Second-level entries written: the visible ones, plus, under a top command that is
            // itself not visible, those flagged hidden.
            if (!visible(second) && !(second->flags & kw_hidden && !visible(top))) return;
            out << ".TP\n.B " << top->text << "\n" << walk.entry(top->next, second) << typed_in_full << "\n";
        });
        // DEBUG gets an extra paragraph saying its log settings come from environment variables.
        if (std::string_view(top->text) == "DEBUG")
            out << ".IP\nThe client library's log file, its size and its detail are set by the environment\n"
                   "variables \\fBFILE_NAME\\fR, \\fBFILE_SIZE\\fR and \\fBLOG_LEVEL\\fR (see ENVIRONMENT), not\n"
                   "by words of \\fBDEBUG\\fR.\n";
    });
}

// The whole page except the command list is fixed text; the list from the keyword tables is placed
// in the COMMANDS section.
void write_man(std::ostream& out) {
    out << ".TH TALO 1 \"\" \"talo\" \"User Commands\"\n"
           ".SH NAME\n"
           "talo \\- script the storage systems of a management server\n"
           ".SH SYNOPSIS\n"
           ".B talo\n[\\fB\\-\\-output\\fR \\fBjson\\fR|\\fBtext\\fR] [\\fICOMMAND\\fR...]\n.br\n"
           ".B talo \\-\\-check\n\\fIFILE\\fR...\n.br\n"
           ".B talo \\-\\-diff\n\\fIOLD\\fR \\fINEW\\fR\n.br\n"
           ".B talo \\-\\-rehearse\n[\\fB\\-\\-manager\\fR \\fIHOST\\fR[:\\fIPORT\\fR] \\fB\\-\\-user\\fR \\fINAME\\fR]\n"
           "[\\fB\\-\\-system\\fR \\fINAME\\fR] [\\fB\\-\\-on\\fR \\fISCENARIO.json\\fR] \\fISCRIPT\\fR...\n.br\n"
           ".B talo \\-\\-help\n.br\n"
           ".B talo \\-\\-version\n"
           ".SH DESCRIPTION\n"
           ".B talo\n"
           "selects a management server and a storage system on it, shows and changes the system's\n"
           "objects, and captures a configuration as a script that builds it again.\n"
           "Commands come from three sources:\n"
           ".TP\n.B the invocation line\n"
           "every argument is one complete command (quote it for the shell); each is echoed before it runs.\n"
           ".TP\n.B the keyboard\n"
           "with no argument, talo prompts with the selected system's name and runs each line typed.\n"
           "On a terminal the line can be edited, earlier lines recalled, and keywords completed with Tab.\n"
           ".TP\n.B command files\n"
           "\\fBFILE\\fR \\fIname\\fR runs the lines of a file one by one; files may name other files.\n"
           ".PP\n"
           "Keywords may be abbreviated to any unique prefix and are not case sensitive; \\fB?\\fR at any\n"
           "point lists what may follow. Lines are at most 2046 characters.\n"
           ".PP\n"
           "\\fB\\-\\-check\\fR reads command files and reports the lines the parser refuses, sending nothing.\n"
           "\\fB\\-\\-help\\fR and \\fB\\-\\-version\\fR print the usage and the version.\n"
           ".SH CHANGE PLANS AND REHEARSALS\n"
           "\\fB\\-\\-diff\\fR \\fIOLD\\fR \\fINEW\\fR reads two captures (step files, or the name a capture was\n"
           "given: \\fIa.txt\\fR stands for \\fIa_Step1A.txt\\fR to \\fIa_Step3.txt\\fR) with the command parser and\n"
           "prints one line per object that differs, in kind then name order: \\fB+\\fR added with its\n"
           "options, \\fB\\-\\fR removed, \\fB~\\fR changed with each option's old and new value. The header\n"
           "lines (time, manager, checksum) never count. Exit status 0 identical, 1 different, 2 when a\n"
           "file cannot be read or a line does not parse (named \\fIFILE\\fR:\\fILINE\\fR).\n"
           ".PP\n"
           "\\fB\\-\\-rehearse\\fR \\fISCRIPT\\fR... tries command files on a private simulated copy of the\n"
           "system they are for, the one their first \\fBSELECT MANAGER\\fR and \\fBSELECT SYSTEM\\fR name (or\n"
           "\\fB\\-\\-manager\\fR, \\fB\\-\\-user\\fR and \\fB\\-\\-system\\fR). That system and the DR partners of its DR\n"
           "groups are captured while the client refuses every request that is not a read; a\n"
           ".BR talo-sim (1)\n"
           "is started on a private loopback address with an uninitialized system per captured one\n"
           "(their disks and controller names), and the captures are replayed into it in order. The\n"
           "scripts then run there as \\fBFILE\\fR would run them, every \\fBSELECT MANAGER\\fR selecting\n"
           "the copy, and each failing command is listed as \\fISCRIPT\\fR:\\fILINE\\fR: with its message.\n"
           "The copy is captured again and the change plan printed, then a summary line. The copy is\n"
           "stopped and its private folder (under \\fB$TMPDIR\\fR) removed however the rehearsal ends,\n"
           "Ctrl-C and SIGTERM included. With \\fB\\-\\-on\\fR \\fISCENARIO.json\\fR the copy is started from\n"
           "the scenario and no manager is asked. Exit status 0 when every command succeeded on the\n"
           "copy, 1 when any failed, 2 when the rehearsal could not be made (the step and the reason are\n"
           "printed).\n"
           ".PP\n"
           "A copy judges what the simulator models and no more: not the array's own capacity rules\n"
           "beyond a disk group's free space, nor timing, nor firmware behaviour, nor what a capture\n"
           "does not rebuild (snapshots and their data, monitor thresholds, disk names).\n"
           ".SH OUTPUT FOR PROGRAMS\n"
           "\\fB\\-\\-output json\\fR, before the commands (or right after \\fB\\-\\-check\\fR, \\fB\\-\\-diff\\fR or\n"
           "\\fB\\-\\-rehearse\\fR), writes JSON Lines instead of text: one object per command, from\n"
           "any source, written as the command ends, and nothing else on the standard output (no banner,\n"
           "no echoes, no prompts). Its members: \\fBcommand\\fR (the line, a password in it written\n"
           "\\fB********\\fR), \\fBsource\\fR (\\fBargument\\fR, \\fBkeyboard\\fR or \\fIFILE\\fR:\\fILINE\\fR),\n"
           "\\fBok\\fR, \\fBmessages\\fR (the lines TALO printed, without \\(lqError: \\(rq) and \\fBresult\\fR: a list as an\n"
           "array of its rows, one object as an object with its categories nested, every value a string\n"
           "exactly as received (a name given more than once holds an array of its values), the figures\n"
           "of \\fBSHOW OPTIONS\\fR, \\fBSHOW TIME\\fR, \\fBEMVERSION\\fR, \\fBDEBUG INFORMATION\\fR,\n"
           "\\fBCAPTURE VALIDATE\\fR and \\fBREGRESSION TEST\\fR as members, \\fBnull\\fR for a command that\n"
           "shows nothing. The output is ASCII: control characters are escaped, and a byte that is not\n"
           "UTF-8 is written as the character of its number (\\fB\\eu00\\fR\\fIXX\\fR). Exit status 0 when every\n"
           "command succeeded, 1 when any failed (whatever \\fBON_ERROR\\fR let the run do), 2 when a\n"
           "command file could not be opened. \\fBREGRESSION CAPTURE\\fR records text and is refused.\n"
           ".PP\n"
           "\\fB\\-\\-check\\fR writes one object per fault (\\fBfile\\fR, \\fBline\\fR, \\fBcolumn\\fR where a caret\n"
           "points, \\fBmessage\\fR); \\fB\\-\\-diff\\fR one per change (\\fBop\\fR, \\fBkind\\fR, \\fBsystem\\fR,\n"
           "\\fBname\\fR, \\fBchanges\\fR: each option's \\fBold\\fR and \\fBnew\\fR); \\fB\\-\\-rehearse\\fR the same, then\n"
           "a \\fBsummary\\fR object, its account of the rehearsal on the standard error.\n"
           ".SH CREDENTIALS\n"
           "\\fBSELECT MANAGER\\fR without \\fBPASSWORD=\\fR looks for the password, in this order: the\n"
           "credentials file, the environment variable \\fBTALO_PASSWORD\\fR, and, when commands come from\n"
           "a terminal, a \\(lqPassword: \\(rq prompt that does not echo (Ctrl-C gives up the command). Without\n"
           "\\fBUSERNAME=\\fR the user comes from the credentials file, then from \\fBTALO_USER\\fR. The\n"
           "file has a line per account, \\fIMANAGER\\fR[:\\fIPORT\\fR] \\fIUSER\\fR \\fIPASSWORD\\fR (the password\n"
           "is the rest of the line; a manager without a port stands for any port, \\fB*\\fR for any\n"
           "manager; \\fB#\\fR starts a comment); the first line for the manager (and the user, when one\n"
           "is given) answers. It is read only when it is a regular file of the user's own with no group\n"
           "or other permissions, never through a symbolic link; otherwise it is ignored with a\n"
           "\\(lqWarning:\\(rq line that says why. \\fBTALO_PASSWORD\\fR is the weaker choice (other processes of\n"
           "the user may read the environment): keep it for a CI system's secrets.\n"
           ".SH COMMANDS\n"
           "Each command with all that may follow it; \\fIitalics\\fR name a value, [\\fIA\\fR] [\\fIB\\fR]\n"
           "are options in any order, \\fIA\\fR|\\fIB\\fR one of the values, { \\fIA\\fR | \\fIB\\fR } one of the\n"
           "ways on.\n"
           ".ad l\n";
    // Written between ".ad l" and ".ad", so long syntax lines are set left-aligned rather than
    // stretched to both margins.
    write_commands_roff(out);
    out << ".ad\n";
    out << ".SH FILES\n"
           ".TP\n.I ~/.config/talo/credentials\n"
           "managers, users and passwords for \\fBSELECT MANAGER\\fR (see CREDENTIALS); private (mode 600).\n"
           ".TP\n.I ~/.talo_history\n"
           "the lines typed at the keyboard, kept private (lines holding a password are left out).\n"
           ".TP\n.I /tmp/EMClientAPIDebug.txt\n"
           "the client library's log, written under \\fBDEBUG FENN_FLAGS\\fR (or the file \\fBFILE_NAME\\fR names);\n"
           "passwords are masked in it, but it holds user names and cookies, and is private.\n"
           ".TP\n.I /tmp/EMClientAPIPersist.txt\n"
           "the older element manager's session cookie, a private file.\n"
           ".SH ENVIRONMENT\n"
           ".TP\n.B TALO_CREDENTIALS\n"
           "the credentials file, instead of \\fI~/.config/talo/credentials\\fR.\n"
           ".TP\n.B TALO_USER\n.TQ\n.B TALO_PASSWORD\n"
           "the user and the password of a \\fBSELECT MANAGER\\fR that gives none and finds none in the file.\n"
           ".TP\n.B FILE_NAME\n.TQ\n.B FILE_SIZE\n.TQ\n.B LOG_LEVEL\n"
           "the client library's debug log (see \\fBDEBUG FENN_FLAGS\\fR): its file instead of\n"
           "\\fI/tmp/EMClientAPIDebug.txt\\fR, the size at which it is moved to \\fI.old\\fR, and its detail.\n"
           "They are environment variables, not words of \\fBDEBUG\\fR: a \\fBDEBUG FILE_NAME=\\fR line sets nothing.\n"
           ".TP\n.B TALO_HISTORY\n"
           "the keyboard's history file, instead of \\fI~/.talo_history\\fR.\n"
           ".TP\n.B TALO_SIM\n"
           "the talo-sim a rehearsal starts; else the one beside talo, else the first on \\fBPATH\\fR.\n"
           ".TP\n.B TMPDIR\n"
           "where a rehearsal makes its private folder (\\fI/tmp\\fR when unset).\n"
           ".SH EXIT STATUS\n"
           "A run of commands (the invocation line, the keyboard, command files):\n"
           ".TP\n.B 0\n"
           "the run ended by itself: at the end of the commands, at \\fBEXIT\\fR, or under\n"
           "\\fBON_ERROR=CONTINUE\\fR (the default) whatever failed on the way.\n"
           ".TP\n.B 1\n"
           "a command failed under \\fBON_ERROR=HALT_ON_ERROR\\fR or \\fBEXIT_ON_ERROR\\fR (the first waits for\n"
           "Return), or the run was interrupted (Ctrl-C in a capture or a pause, SIGTERM).\n"
           ".TP\n.B 2\n"
           "an unknown program option, or \\fB\\-\\-output\\fR with a format it does not write.\n"
           ".PP\n"
           "With \\fB\\-\\-output json\\fR: 0 when every command succeeded, 1 when any failed, whatever the\n"
           "policy, 2 when a command file could not be opened. \\fB\\-\\-check\\fR: 0 every line clean, 1 a\n"
           "line faulty or a file unreadable. \\fB\\-\\-diff\\fR: 0 identical, 1 different, 2 trouble.\n"
           "\\fB\\-\\-rehearse\\fR: 0 every command succeeded on the copy, 1 one failed, 2 not made.\n"
           "\\fB\\-\\-help\\fR and \\fB\\-\\-version\\fR: 0.\n"
           ".SH EXAMPLES\n"
           "A session on the invocation line, against the simulator:\n"
           ".PP\n.nf\n.RS\n"
           "talo-sim --address 127.0.0.2 &\n"
           "talo \"SET OPTIONS NOCOMMAND_DELAY\" \"SELECT MANAGER 127.0.0.2 USERNAME=administrator\" \\e\n"
           "     \"SELECT SYSTEM Cheetah\" \"SHOW VDISK\"\n"
           ".RE\n.fi\n.PP\n"
           "A command file checked, then run, stopping at its first failure:\n"
           ".PP\n.nf\n.RS\n"
           "talo \\-\\-check change.talo\n"
           "talo \"SET OPTIONS ON_ERROR=EXIT_ON_ERROR\" \"FILE change.talo\"\n"
           ".RE\n.fi\n.PP\n"
           "A capture and its validation:\n"
           ".PP\n.nf\n.RS\n"
           "talo \"SELECT MANAGER mgr USERNAME=ops\" \"SELECT SYSTEM Cheetah\" \"CAPTURE CONFIGURATION cheetah.txt\"\n"
           "talo \"CAPTURE VALIDATE cheetah_Step1A.txt\"\n"
           ".RE\n.fi\n.PP\n"
           "A change rehearsed on a copy, then the plan read by a program:\n"
           ".PP\n.nf\n.RS\n"
           "talo \\-\\-rehearse change.talo\n"
           "talo \\-\\-rehearse \\-\\-output json change.talo | jq \\-r 'select(.op) | .name'\n"
           ".RE\n.fi\n"
           ".SH SEE ALSO\n"
           ".BR talo-sim (1)\n";
}

// The same walk as the manual page, in plain form: one heading per documented command and one
// bullet per second-level entry.
void write_commands_markdown(std::ostream& out) {
    out << "# TALO command reference\n\n"
           "Generated from the keyword tables. Keywords may be abbreviated to any unique prefix; "
           "`?` at any point lists what may follow. *Italics* name a value; `[A] [B]` are options in any "
           "order, `A|B` one of the values, `{ A | B }` one of the ways on.\n\n";
    each_entry(Corvane_kwt, [&](const _kw_desc* top) {
        if (!documented(top)) return;
        // A command hidden from "?" still gets a heading, marked as typed in full.
        out << "## " << top->text << (visible(top) ? "" : " (typed in full; not listed by `?`)") << "\n\n";
        // A top command with no next table gets one sentence instead of bullets.
        if (!top->next) {
            out << "`" << top->text << "` takes nothing more.\n\n";
            return;
        }
        syntax_walk walk(false);
        each_entry(top->next, [&](const _kw_desc* second) {
            if (!visible(second) && !(second->flags & kw_hidden && !visible(top))) return;
            out << "- " << top->text << " " << walk.entry(top->next, second) << "\n";
        });
        out << "\n";
    });
}

// The bash completion: every table a node, walked the way the parser walks
// them (exact word first, a unique prefix, full-word keywords only in full,
// free text taking any other word), so abbreviations typed earlier count.
void write_bash(std::ostream& out) {
    // Maps each table to its node number in the order it is first seen; tables holds the tables in
    // that same order.
    std::map<const _kw_desc*, int> number;
    std::vector<const _kw_desc*> tables;
    auto node = [&](const _kw_desc* t) -> int {
        // A null next table is -1, the end of the command.
        if (!t) return -1;
        auto [it, added] = number.emplace(t, static_cast<int>(tables.size()));
        if (added) tables.push_back(t);
        return it->second;
    };
    // The top table becomes node 0, the node _talo starts from.
    node(Corvane_kwt);
    out << "# bash completion for talo, generated from its keyword tables.\n"
           "# Each node: _talo_w_N keywords, _talo_f_N their flags (h hidden, f whole word only,\n"
           "# a takes \"=\", v then a value word), _talo_n_N the node after each (-1: the end),\n"
           "# _talo_t_N the node after a free-text word (-2: no free text).\n";
    // Indexed, not iterated: node() appends tables found while node i is written, and the loop
    // goes on to write them too.
    for (size_t i = 0; i < tables.size(); ++i) {
        std::string words, flags, next;
        int free_next = -2;
        bool stop = false;
        each_entry(tables[i], [&](const _kw_desc* e) {
            // Unmatchable and disabled entries get no place in the arrays; hidden ones stay,
            // flagged h.
            if (stop || (e->flags & (kw_unmatchable | kw_disabled))) return;
            if (e->flags & kw_free_text) {
                free_next = node(e->next);
                stop = true;  // the parser never reaches past free text
                return;
            }
            std::string f;
            if (e->flags & kw_hidden) f += 'h';
            if (e->flags & kw_full_word) f += 'f';
            if (e->flags & kw_assign) f += 'a';
            // A value word follows this keyword; the completion skips over it when walking an
            // earlier word.
            if (e->flags & (kw_string | kw_decimal | kw_hex | kw_octal)) f += 'v';
            // A placeholder, so that the flags array keeps exactly one element per keyword once
            // bash splits it.
            if (f.empty()) f += '-';
            (words += ' ') += e->text;
            (flags += ' ') += f;
            (next += ' ') += std::to_string(node(e->next));
        });
        // Example output: "_talo_w_0=( SHOW SELECT )", with the flags and next arrays aligned to
        // it by position, and "_talo_t_0=-2" when the node has no free text.
        out << "_talo_w_" << i << "=(" << words << " )\n"
            << "_talo_f_" << i << "=(" << flags << " )\n"
            << "_talo_n_" << i << "=(" << next << " )\n"
            << "_talo_t_" << i << "=" << free_next << "\n";
    }
    // _talo_step takes an exact match first. Otherwise it accepts a unique prefix of a keyword not
    // marked f; a second prefix match makes the word ambiguous and fails. It falls back to free
    // text when the node has any. _talo treats the current word as the whole command, splits "="
    // into its own word, and offers the keywords of the node it reaches.
    out << R"BASH(
# Sets _talo_node to where `word` leads from node $1; fails when the parser
# would refuse it. _talo_value is set when a value word follows.
_talo_step() {
    local -n words=_talo_w_$1 flags=_talo_f_$1 nexts=_talo_n_$1 freetext=_talo_t_$1
    local w=${2^^} i found=-1
    for i in "${!words[@]}"; do
        if [[ ${words[i]} == "$w" ]]; then found=$i; break; fi
        if [[ ${words[i]} == "$w"* && ${flags[i]} != *f* ]]; then
            [[ $found -ge 0 ]] && return 1
            found=$i
        fi
    done
    _talo_value=0
    if [[ $found -ge 0 ]]; then
        _talo_node=${nexts[found]}
        [[ ${flags[found]} == *v* ]] && _talo_value=1
        return 0
    fi
    [[ $freetext -eq -2 ]] && return 1
    _talo_node=$freetext
}

_talo() {
    local cur=${COMP_WORDS[COMP_CWORD]} i w _talo_node=0 _talo_value=0 skip=0
    [[ $cur == "=" ]] && cur=
    if [[ $COMP_CWORD -eq 1 && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--check --diff --rehearse --output --help --version -h" -- "$cur"))
        return
    fi
    if [[ ${COMP_WORDS[COMP_CWORD-1]} == --output ]]; then
        COMPREPLY=($(compgen -W "json text" -- "$cur"))
        return
    fi
    [[ ${COMP_WORDS[1]} == --check || ${COMP_WORDS[1]} == --diff ]] && { COMPREPLY=($(compgen -f -- "$cur")); return; }
    if [[ ${COMP_WORDS[1]} == --rehearse ]]; then
        if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W "--manager --user --system --on" -- "$cur"))
        else COMPREPLY=($(compgen -f -- "$cur")); fi
        return
    fi
    # Each argument is one whole command: the word being completed is the
    # command typed so far, inside its quote; a bare word is a command's
    # first word, and its completion opens the quote, so what it gives runs.
    local quote= text=$cur open='"'
    if [[ $cur == [\"\']* ]]; then quote=${cur:0:1}; text=${cur:1}; open=; fi
    local -a cw
    read -ra cw <<<"${text//=/ = }"
    [[ $text == *" " || $text == *= || -z $text ]] && cw+=("")
    local n=$((${#cw[@]} - 1))
    local part=${cw[n]}
    [[ -z $quote && $n -gt 0 ]] && return
    for ((i = 0; i < n; i++)); do
        w=${cw[i]}
        [[ $w == "=" ]] && continue
        if [[ $skip -eq 1 ]]; then skip=0; continue; fi
        [[ $_talo_node -lt 0 ]] && return
        _talo_step "$_talo_node" "$w" || return
        skip=$_talo_value
    done
    [[ $skip -eq 1 || $_talo_node -lt 0 ]] && return
    local -n words=_talo_w_$_talo_node flags=_talo_f_$_talo_node
    local offer=() up=${part^^} before=${text:0:${#text}-${#part}}
    for i in "${!words[@]}"; do
        [[ ${words[i]} == "$up"* ]] || continue
        [[ ${flags[i]} == *h* && ${words[i]} != "$up" ]] && continue
        if [[ ${flags[i]} == *a* ]]; then offer+=("$open$before${words[i]}="); else offer+=("$open$before${words[i]} "); fi
    done
    # Inside a quote, readline closes it after a single match, and the
    # command typed on would fall outside it: a second match one blank
    # longer keeps it open (only their common part is inserted).
    [[ ${#offer[@]} -eq 1 && -n $quote ]] && offer+=("${offer[0]} ")
    COMPREPLY=("${offer[@]}")
    compopt -o nospace 2>/dev/null
}
complete -F _talo talo
)BASH";
}

// talo-sim(1) from its --help text: the usage line, the first paragraph as
// the description, the option lines, and the rest as it is laid out.
void write_sim_man(std::istream& help, std::ostream& out) {
    // The whole --help text is read first, so the later passes can look at lines by index.
    std::vector<std::string> lines;
    for (std::string line; std::getline(help, line);) lines.push_back(line);
    out << ".TH TALO-SIM 1 \"\" \"talo\" \"User Commands\"\n"
           ".SH NAME\n"
           "talo-sim \\- a simulated storage management server for trying talo\n"
           ".SH SYNOPSIS\n"
           ".B talo-sim\n[\\fIOPTIONS\\fR]\n"
           ".SH DESCRIPTION\n";
    size_t i = 0;
    // The "Usage:" line, when present, is skipped; the synopsis is written by hand above.
    if (i < lines.size() && lines[i].rfind("Usage:", 0) == 0) ++i;
    // The first paragraph, up to the first blank line, becomes the description.
    for (; i < lines.size() && !lines[i].empty(); ++i) out << roff_escape(lines[i]) << "\n";
    bool in_options = false, in_block = false;
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // An "Options:" line starts the option list, and the line itself is not printed.
        if (line == "Options:") {
            out << ".SH OPTIONS\n";
            in_options = true;
            continue;
        }
        // A blank line closes any no-fill block. After the options it starts a DETAILS section;
        // anywhere else it starts a new paragraph.
        if (line.empty()) {
            if (in_block) out << ".fi\n";
            in_block = false;
            if (in_options) out << ".SH DETAILS\n";
            else out << ".PP\n";
            in_options = false;
            continue;
        }
        if (in_options) {
            // Only a line starting with two spaces and a dash opens a new option; other lines in
            // the list continue the previous one.
            if (line.rfind("  -", 0) == 0) {
                // The option, then its argument when one follows in capitals.
                std::istringstream words(line);
                std::string option, word, rest;
                words >> option;
                std::streampos after = words.tellg();
                // Example: "  --address ADDR  listen there" gives ".B \-\-address ADDR" followed
                // by "listen there". If the second word is not all capitals, the stream seeks back
                // and that word becomes the start of the description.
                if (words >> word && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos)
                    (option += ' ') += word;
                else
                    words.seekg(after);
                // Clears any failure or end-of-file state from the reads above, so getline can
                // still take the rest of the line.
                words.clear();
                std::getline(words >> std::ws, rest);
                out << ".TP\n.B " << roff_escape(option) << "\n";
                if (!rest.empty()) out << roff_escape(rest) << "\n";
            } else {
                size_t first = line.find_first_not_of(' ');
                // A continuation line is written without its indentation.
                out << roff_escape(line.substr(first)) << "\n";
            }
            continue;
        }
        // Indented lines are tables: kept as laid out.
        bool indented = line[0] == ' ';
        if (indented && !in_block) out << ".nf\n";
        if (!indented && in_block) out << ".fi\n";
        in_block = indented;
        out << roff_escape(line) << "\n";
    }
    // Closes a no-fill block that is still open at the end of the text.
    if (in_block) out << ".fi\n";
    out << ".SH SEE ALSO\n.BR talo (1)\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    // Every mode takes its name and OUT; sim-man also takes HELP, so it expects 4 arguments where
    // the others expect 3.
    int outputs = mode == "sim-man" ? 4 : 3;
    if (argc != outputs || (mode != "man" && mode != "bash" && mode != "commands" && mode != "sim-man")) {
        std::cerr << "usage: talo-docgen man|bash|commands OUT\n       talo-docgen sim-man HELP OUT\n";
        return 2;
    }
    // The document is built in memory first, so a HELP file that cannot be read returns before OUT
    // is opened.
    std::ostringstream text;
    if (mode == "man") write_man(text);
    else if (mode == "bash") write_bash(text);
    else if (mode == "commands") write_commands_markdown(text);
    else {
        std::ifstream help(argv[2]);
        if (!help) {
            std::cerr << "talo-docgen: cannot read " << argv[2] << "\n";
            return 1;
        }
        write_sim_man(help, text);
    }
    // OUT is always the last argument. Binary mode writes the text exactly as it was built.
    std::ofstream out(argv[argc - 1], std::ios::binary);
    out << text.str();
    // Closed before the check, so a write that fails while the stream is flushed on close is also
    // reported.
    out.close();
    if (!out) {
        std::cerr << "talo-docgen: cannot write " << argv[argc - 1] << "\n";
        return 1;
    }
    return 0;
}
