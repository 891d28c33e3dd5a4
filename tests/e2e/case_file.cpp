/*
 * Parses a case file into its directives, line by line, and rejects it at the first mistake with
 * "path:line: what". read_case feeds each line to Reader::line. That method tells directive lines
 * from text-section lines and hands each directive to directive_line, which checks its head and
 * value and appends a Directive. Reader keeps the state shared across lines: the open text
 * section, whether a simulator was started, and the current block of run checks with its counts.
 * finish closes the last block and rejects setup that no run follows.
 */
#include "case_file.h"

#include <cctype>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string_view>

#include "case_text.h"

namespace e2e {

// Each line is expanded and followed by a line feed; without final_newline the last feed is
// dropped, so lines {"a","b"} give "a\nb". An empty section gives "" either way.
std::string Text::bytes(const std::string& address) const {
    std::string out;
    for (const std::string& line : lines) out += expand(line, address) + "\n";
    if (!final_newline && !out.empty()) out.pop_back();
    return out;
}

// These six kinds form the check block of a run; sim-log, file-is, sim-count and the like are not
// among them, so they act as steps after the run.
bool Directive::checks_run() const {
    return kind == output || kind == output_has || kind == output_lacks || kind == status || kind == sleeps ||
           kind == arrives;
}

namespace {

// Accepts only 1 to 12 decimal digits, with no sign or spaces, so "0042" gives 42 and "-1", "" or
// " 5" are refused.
bool whole_number(const std::string& text, long& out) {
    if (text.empty() || text.size() > 12) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stol(text);
    return true;
}

// A name for a file in the case's working folder.
bool plain_name(const std::string& name) {
    // Rejects absolute paths, any "..", even inside a name like "a..b", and spaces; names with "/"
    // below the folder pass.
    return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos &&
           name.find(' ') == std::string::npos;
}

// The shared complaint for every directive that names a file.
constexpr const char* bad_name = "a file name in the working folder, without spaces or \"..\"";

// Holds the parse state between lines; the caller must give lines in order and call finish once
// after the last.
class Reader {
public:
    Reader(const std::string& path, CaseFile& out) : path_(path), out_(out) {}

    // One line of the file; false with the reason in error_.
    bool line(int number, const std::string& text) {
        // Set first so that any fail below reports this line.
        number_ = number;
        // "#>" counts as a directive only when a space or the end of the line follows; "#>x" is a
        // text line.
        bool directive = text.starts_with("#>") && (text.size() == 2 || text[2] == ' ');
        if (!directive) {
            if (open_ >= 0) {
                if (std::string why = unsafe_text(text); !why.empty()) return fail("the text holds " + why);
                if (uses_address(text) && !sim_started_) return fail("@ADDR@ before \"#> sim\"");
                out_.directives[static_cast<std::size_t>(open_)].text.lines.push_back(text);
                return true;
            }
            // Lines before the first directive are the case's description; after it, a text line
            // outside a section is an error.
            if (out_.directives.empty()) return true;  // the description of the case
            return fail("a text line outside a text section (directives start with \"#> \")");
        }
        // Every directive line, comments included, closes the open section; `ended` keeps its
        // index for "no newline at end" only.
        int ended = open_;
        open_ = -1;
        // A bare "#>" gives an empty rest, which directive_line reports as an unknown directive
        // "".
        std::string rest = text.size() > 3 ? text.substr(3) : "";
        if (std::string why = unsafe_text(rest); !why.empty()) return fail("the directive holds " + why);
        // Because the comment above has already closed the section, a comment between a section
        // and "no newline at end" makes that line fail.
        if (rest.starts_with("#")) return true;
        if (rest == "no newline at end") {
            Text* text = ended >= 0 ? &out_.directives[static_cast<std::size_t>(ended)].text : nullptr;
            if (!text || text->lines.empty())
                return fail("\"no newline at end\" must follow the last line of a text section");
            text->final_newline = false;
            return true;
        }
        return directive_line(rest);
    }

    bool finish() {
        number_ = last_check_line_ ? last_check_line_ : 1;
        if (out_.directives.empty() || !last_check_line_)
            return fail("no run of talo: a case needs at least \"#> status: N\"");
        if (!close_block()) return false;
        // Walks back from the end only as far as the last check. Any run setup found there fails,
        // while post-run steps such as file-is or sim-count are allowed.
        for (auto it = out_.directives.rbegin(); it != out_.directives.rend() && !it->checks_run(); ++it) {
            if (it->kind == Directive::arg || it->kind == Directive::input || it->kind == Directive::env ||
                it->kind == Directive::clock || it->kind == Directive::signal || it->kind == Directive::timeout ||
                it->kind == Directive::consumer) {
                number_ = it->line;
                return fail("this sets up a run that never comes: no check of a run follows");
            }
        }
        return true;
    }

    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what) {
        error_ = path_ + ":" + std::to_string(number_) + ": " + what;
        return false;
    }

    // Splits at the first colon; a value must follow ": ", so "status:3" and "status: " (nothing
    // after the space) both fail, while "output:" has a colon and an empty value.
    bool directive_line(const std::string& rest) {
        std::string head = rest, value;
        bool colon = false;
        if (std::size_t at = rest.find(':'); at != std::string::npos) {
            head = rest.substr(0, at);
            colon = true;
            if (at + 1 < rest.size()) {
                if (rest[at + 1] != ' ' || at + 2 == rest.size()) return fail("a value goes after \": \"");
                value = rest.substr(at + 2);
            }
        }
        // Checked before the sim branch sets sim_started_, so "#> sim: @ADDR@" itself fails.
        if (uses_address(value) && !sim_started_) return fail("@ADDR@ before \"#> sim\"");

        Directive d{};
        d.line = number_;
        bool opens = false;  // a text section follows
        // Fails only when no colon was given; "arg:" with nothing after it is accepted with an
        // empty value.
        auto one_liner = [&](Directive::Kind kind) {
            d.kind = kind;
            d.value = value;
            return colon || fail("\"" + head + "\" needs \": VALUE\"");
        };
        auto section = [&](Directive::Kind kind) {
            d.kind = kind;
            if (!colon || !value.empty())
                return fail("\"" + head + "\" starts a text section: end the line with \":\"");
            opens = true;
            return true;
        };
        // "has" and "lacks" take one line after the colon, or a section after it.
        auto search = [&](Directive::Kind kind) {
            d.kind = kind;
            if (!colon) return fail("\"" + head + "\" needs \": TEXT\" or \":\" and a text section");
            // A one-line value becomes a text with no final newline, so "has: abc" searches for
            // "abc", not "abc\n".
            if (!value.empty()) d.text = Text{number_, {value}, false};
            opens = value.empty();
            return true;
        };

        bool ok = true;
        if (head == "arg")
            ok = one_liner(Directive::arg);
        else if (head == "stdin")
            ok = section(Directive::input);
        else if (head == "consumer")
            ok = one_liner(Directive::consumer) && (!value.empty() || fail("consumer needs a command"));
        else if (head == "env")
            ok = one_liner(Directive::env) &&
                 ((value.find('=') != std::string::npos && value[0] != '=') || fail("env needs NAME=VALUE"));
        else if (head == "clock")
            ok = one_liner(Directive::clock) &&
                 (whole_number(value, d.number) || fail("clock needs whole seconds since 1970"));
        else if (head.starts_with("file ") && !colon && head.find(" < ") != std::string::npos) {
            // Tested before the plain "file " branch because this form has no colon: "file a.txt <
            // tests/x" gives name "a.txt" and value "tests/x".
            d.kind = Directive::copy;
            std::size_t at = head.find(" < ");
            d.name = head.substr(5, at - 5);
            d.value = head.substr(at + 3);
            ok = plain_name(d.name) || fail(bad_name);
        } else if (head.starts_with("file-is ")) {
            d.name = head.substr(8);
            ok = section(Directive::file_is) && (plain_name(d.name) || fail(bad_name));
        } else if (head.starts_with("file ")) {
            d.name = head.substr(5);
            ok = section(Directive::file) && (plain_name(d.name) || fail(bad_name));
        } else if (head == "no file") {
            // Here the name is the value after the colon, not part of the head.
            d.name = value;
            ok = one_liner(Directive::no_file) && (plain_name(d.name) || fail(bad_name));
        } else if (head == "no process with") {
            d.name = value;
            ok = one_liner(Directive::no_process) && (plain_name(d.name) || fail(bad_name));
        } else if (head == "same file") {
            // Exactly two words; a third makes the extraction of `extra` succeed and the directive
            // fail.
            std::istringstream words(value);
            std::string extra;
            ok = one_liner(Directive::same_file) && ((words >> d.name >> d.value && !(words >> extra) &&
                                                      plain_name(d.name) && plain_name(d.value)) ||
                                                     fail("same file: A B, two names in the working folder"));
        } else if (head.starts_with("mode ")) {
            d.name = head.substr(5);
            char* end = nullptr;
            // Parsed in base 8 before the checks; "644" gives 420. An empty value also leaves end
            // at '\0', hence the separate empty check and the 0 to 07777 range.
            d.number = std::strtol(value.c_str(), &end, 8);
            ok = one_liner(Directive::mode) &&
                 ((!value.empty() && *end == '\0' && d.number >= 0 && d.number <= 07777) || fail("mode NAME: OCTAL")) &&
                 (plain_name(d.name) || fail(bad_name));
        } else if (head.starts_with("symlink ")) {
            d.name = head.substr(8);
            ok = one_liner(Directive::symlink) && (!value.empty() || fail("symlink NAME: TARGET")) &&
                 (plain_name(d.name) || fail(bad_name));
        } else if (head.starts_with("fifo ") && !colon) {
            d.kind = Directive::fifo;
            d.name = head.substr(5);
            ok = plain_name(d.name) || fail(bad_name);
        } else if (head.starts_with("device ") && !colon) {
            d.kind = Directive::device;
            d.name = head.substr(7);
            ok = plain_name(d.name) || fail(bad_name);
        } else if (head == "signal") {
            ok = one_liner(Directive::signal);
            constexpr std::string_view when = " when output has: ";
            std::size_t at = value.find(when);
            std::string name = at == std::string::npos ? "" : value.substr(0, at);
            // "INT when output has: done" gives SIGINT and "done"; any other signal name, or no "
            // when output has: ", leaves number 0 and fails.
            d.number = name == "INT" ? SIGINT : name == "TERM" ? SIGTERM : 0;
            d.value = at == std::string::npos ? "" : value.substr(at + when.size());
            ok = ok && ((d.number && !d.value.empty()) || fail("signal: INT|TERM when output has: TEXT"));
        } else if (head == "timeout") {
            ok = one_liner(Directive::timeout) &&
                 ((whole_number(value, d.number) && d.number > 0) || fail("timeout needs whole seconds"));
        } else if (head == "output arrives") {
            ok = one_liner(Directive::arrives);
            // " before: " is 9 characters; at > 0 and at + 9 < size require both texts to be
            // non-empty, as in "a before: b" with at = 1.
            std::size_t at = value.find(" before: ");
            ok = ok && ((at != std::string::npos && at > 0 && at + 9 < value.size()) ||
                        fail("output arrives: TEXT before: LATER"));
            if (ok) {
                d.name = value.substr(0, at);
                d.value = value.substr(at + 9);
            }
        } else if (head == "folder holds") {
            // Every word must be a plain name; an empty value is accepted and then expects an
            // empty folder.
            ok = one_liner(Directive::folder_holds);
            std::istringstream words(value);
            for (std::string word; ok && words >> word;) ok = plain_name(word) || fail(bad_name);
        } else if (head.starts_with("append ")) {
            d.name = head.substr(7);
            // The optional ", N times" is cut off the name: "append log, 3 times" gives name "log"
            // and times 3; without a comma times stays 1.
            if (std::size_t comma = d.name.find(", "); comma != std::string::npos) {
                std::string times = d.name.substr(comma + 2);
                d.name = d.name.substr(0, comma);
                long n = 0;
                if (!times.ends_with(" times") || !whole_number(times.substr(0, times.size() - 6), n) || n < 1)
                    return fail("append NAME, N times:");
                d.times = static_cast<int>(n);
            }
            ok = section(Directive::append) && (plain_name(d.name) || fail(bad_name));
        } else if (head == "sim") {
            // Takes no colon check, so a bare "#> sim" works; from here on @ADDR@ and the
            // simulator directives are allowed.
            d.kind = Directive::sim;
            d.value = value;
            sim_started_ = true;
        } else if (head == "second sim") {
            ok = needs_sim() && one_liner(Directive::second_sim) &&
                 (value.find("--control-port") != std::string::npos ||
                  fail("second sim needs ports of its own, --control-port among them"));
            // Recorded only on success, so a failed "second sim" never enables "second sim-count".
            second_sim_ = ok;
        } else if (head == "sim-control")
            ok = needs_sim() && one_liner(Directive::sim_control) &&
                 (!value.empty() || fail("sim-control needs a command"));
        else if (head.starts_with("sim-count ") || head.starts_with("second sim-count ")) {
            d.second = head.starts_with("second ");
            // 17 and 10 are the lengths of "second sim-count " and "sim-count ".
            d.name = head.substr(d.second ? 17 : 10);
            if (d.second && !second_sim_) return fail("no second simulator yet: start one with \"#> second sim:\"");
            ok = needs_sim() && one_liner(Directive::sim_count);
            if (ok && value.starts_with("> ")) {
                d.more_than = true;
                value = value.substr(2);
            }
            ok = ok && (whole_number(value, d.number) || fail("sim-count NAME: N (or \"> N\")"));
        } else if (head == "output")
            ok = section(Directive::output);
        else if (head == "output has")
            ok = search(Directive::output_has);
        else if (head == "output lacks")
            ok = search(Directive::output_lacks);
        else if (head == "sim-log has")
            ok = needs_sim() && search(Directive::sim_log_has);
        else if (head == "sim-log lacks")
            ok = needs_sim() && search(Directive::sim_log_lacks);
        else if (head == "status")
            ok = one_liner(Directive::status) && (whole_number(value, d.number) || fail("status needs a number"));
        else if (head == "sleeps") {
            // The loop only consumes numbers; the stream reaches eof only when every word parsed,
            // so "1 2.5" passes and "1 x" stops at x and fails.
            ok = one_liner(Directive::sleeps);
            std::istringstream seconds(value);
            for (double s; ok && seconds >> s;) {
            }
            ok = ok && (seconds.eof() || fail("sleeps needs numbers separated by spaces"));
        } else
            return fail("unknown directive \"" + head + "\"");
        if (!ok) return false;

        // A check opens a block when none is open, resetting its counts, and otherwise extends the
        // current one.
        if (d.checks_run()) {
            if (!in_block_) block_ = {};
            in_block_ = true;
            last_check_line_ = number_;
            // Post-increment: the first status sees 0 and passes, a second sees 1 and fails;
            // output and sleeps work the same way.
            if (d.kind == Directive::status && block_.status++) return fail("a second status for one run");
            if (d.kind == Directive::output && block_.output++) return fail("a second output for one run");
            if (d.kind == Directive::sleeps && block_.sleeps++) return fail("a second sleeps for one run");
        } else if (!close_block()) {
            return false;
        } else if (d.kind == Directive::input && input_set_++) {
            return fail("a second stdin for one run");
        }
        if (opens) {
            // The section's text starts on the next file line; open_ is the index this directive
            // gets from the push_back below.
            d.text.first_line = number_ + 1;
            open_ = static_cast<int>(out_.directives.size());
        }
        out_.directives.push_back(std::move(d));
        return true;
    }

    // The checks of a run end at the first other directive; each run states its status.
    bool close_block() {
        if (!in_block_) return true;
        in_block_ = false;
        input_set_ = 0;
        // A block with checks but no status is reported at its last check line.
        if (!block_.status) {
            number_ = last_check_line_;
            return fail("a run without \"#> status: N\"");
        }
        return true;
    }

    bool needs_sim() { return sim_started_ || fail("no simulator yet: start one with \"#> sim\""); }

    // How many status, output and sleeps checks the current block has seen.
    struct Block {
        int status = 0, output = 0, sleeps = 0;
    };

    std::string path_;
    CaseFile& out_;
    std::string error_;
    int number_ = 0;
    int open_ = -1;  // the directive whose text section is being read
    bool sim_started_ = false;
    bool second_sim_ = false;
    bool in_block_ = false;
    Block block_;
    int input_set_ = 0;
    // Stays 0 until the first check, which finish reads as a case without any run.
    int last_check_line_ = 0;
};

}  // namespace

bool read_case(const std::string& path, const std::string& shown_as, CaseFile& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = shown_as + ": cannot be read";
        return false;
    }
    // out is reset before reading, so on failure it holds the directives read up to the error;
    // shown_as names the file in every message.
    out = CaseFile{shown_as, {}};
    Reader reader(shown_as, out);
    std::string text;
    // Line numbers start at 1 and match the report format "NAME:LINE".
    for (int number = 1; std::getline(file, text); ++number) {
        if (!reader.line(number, text)) {
            error = reader.error();
            return false;
        }
    }
    if (!reader.finish()) {
        error = reader.error();
        return false;
    }
    return true;
}

}  // namespace e2e
