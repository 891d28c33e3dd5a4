/*
 * Translates between the text lines of a case file and the bytes they stand for, and finds where
 * two texts part. placeholder is the single parser of @...@ forms: expand uses it to turn a line
 * into bytes, uses_address to spot @ADDR@, and as_section to decide which raw '@' must be escaped
 * so that expand gives the same bytes back. as_section writes the address and the banner back as
 * placeholders.
 */
#include "case_text.h"

#include <cctype>
#include <cstdio>

#include "corvane_version.h"

namespace e2e {

namespace {

// The banner talo prints first, of this build: @BANNER@.
const std::string& banner() {
    // Built once, on the first call; as_section calls this for every byte it scans.
    static const std::string text =
        std::string("TALO Build ") + ss_build_number + " for veltra quillon dorn " + ss_interface_version;
    return text;
}

// The placeholder starting at `text[at]`, if one does: its length, with
// the bytes it stands for in `bytes` (@ADDR@ as the marker itself).
std::size_t placeholder(std::string_view text, std::size_t at, const std::string& address, std::string* bytes) {
    if (text[at] != '@') return 0;
    std::size_t end = text.find('@', at + 1);
    if (end == std::string_view::npos) return 0;
    std::string_view body = text.substr(at + 1, end - at - 1);
    std::size_t times = 1;
    // A count after '*' repeats the bytes: "@SP*3@" gives three spaces and a length of 6. The
    // count takes 1 to 6 digits, and "*0" gives no bytes but still a nonzero length.
    if (std::size_t star = body.find('*'); star != std::string_view::npos) {
        std::string_view count = body.substr(star + 1);
        if (count.empty() || count.size() > 6) return 0;
        times = 0;
        for (char c : count) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
            times = times * 10 + static_cast<std::size_t>(c - '0');
        }
        body = body.substr(0, star);
    }
    std::string one;
    if (body == "ADDR")
        one = address;
    else if (body == "BANNER")
        one = banner();
    else if (body == "SP")
        one = " ";
    else if (body == "TAB")
        one = "\t";
    else if (body == "CR")
        one = "\r";
    else if (body == "AT")
        one = "@";
    else if (body == "N")
        one = "@N@";  // an append's repetition, numbered where it is written
    else if (body.size() == 3 && body[0] == 'x' && std::isxdigit(static_cast<unsigned char>(body[1])) &&
             std::isxdigit(static_cast<unsigned char>(body[2])))
        one = static_cast<char>(std::stoi(std::string(body.substr(1)), nullptr, 16));
    else
        return 0;
    // With no `bytes`, the call only measures; as_section uses this to test whether a '@' would be
    // read as a placeholder.
    if (bytes) {
        bytes->clear();
        for (std::size_t i = 0; i < times; ++i) *bytes += one;
    }
    return end - at + 1;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string unsafe_text(std::string_view line) {
    for (char c : line) {
        if (c == '\t') return "a raw tab (write @TAB@)";
        if (c == '\r') return "a raw carriage return (write @CR@)";
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "a raw control byte (write @xHH@)";
    }
    if (!line.empty() && blank(line.back())) return "a blank at the end of the line (write the last one as @SP@)";
    return {};
}

bool uses_address(std::string_view line) {
    for (std::size_t at = 0; at < line.size(); ++at) {
        std::string bytes;
        // Passing the marker itself as the address lets @ADDR@ and @ADDR*N@ both count.
        std::size_t length = placeholder(line, at, "@ADDR@", &bytes);
        if (length == 0) continue;
        if (line.substr(at, length).starts_with("@ADDR")) return true;
        // Skips to the closing '@' (the loop adds one), so that '@' is never taken as an opening.
        // In "@SP@ADDR@", the '@' that ends @SP@ does not start an @ADDR@.
        at += length - 1;
    }
    return false;
}

std::string expand(std::string_view line, const std::string& address) {
    std::string out;
    for (std::size_t at = 0; at < line.size();) {
        std::string bytes;
        // A '@' that starts no valid placeholder is copied as it is: "a@SP*2@b" gives "a  b", and
        // a lone '@' passes through unchanged.
        if (std::size_t length = placeholder(line, at, address, &bytes)) {
            out += bytes;
            at += length;
        } else {
            out += line[at++];
        }
    }
    return out;
}

std::string as_section(std::string_view bytes, const std::string& address) {
    std::string out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Bytes that end in a line feed leave no empty last line, and empty bytes give an empty
        // section.
        std::size_t end = bytes.find('\n', start);
        std::string_view line =
            bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string text;
        for (std::size_t at = 0; at < line.size();) {
            // The address is tried only when it is non-empty. An empty one would match at every
            // position without advancing `at`.
            if (!address.empty() && line.substr(at).starts_with(address)) {
                text += "@ADDR@";
                at += address.size();
                continue;
            }
            if (line.substr(at).starts_with(banner())) {
                text += "@BANNER@";
                at += banner().size();
                continue;
            }
            char c = line[at];
            // A '@' is escaped only where expand would read a placeholder from it. "x@SP@" becomes
            // "x@AT@SP@", which expands back to "x@SP@".
            if (c == '@' && placeholder(line, at, address, nullptr))
                text += "@AT@";
            else if (c == '\t')
                text += "@TAB@";
            else if (c == '\r')
                text += "@CR@";
            else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                // Other control bytes become upper-case @xHH@. A space gets @SP@ only as the last
                // byte of a line.
                char hex[8];
                std::snprintf(hex, sizeof hex, "@x%02X@", static_cast<unsigned char>(c));
                text += hex;
            } else if (c == ' ' && at + 1 == line.size())
                text += "@SP@";
            else
                text += c;
            ++at;
        }
        // A text line must not pass for a directive.
        if (text.starts_with("#>")) text.replace(0, 1, "@x23@");
        out += text + "\n";
        // The last piece had no line feed, but one was added above, so the marker line records
        // that.
        if (end == std::string_view::npos) return out + "#> no newline at end\n";
        start = end + 1;
    }
    return out;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                // The unsigned cast lets bytes from 0x80 up pass through raw.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::optional<Difference> first_difference(std::string_view expected, std::string_view actual) {
    // The next line of a text with its line feed, if it has one; nothing at the end.
    auto next = [](std::string_view& text) -> std::optional<std::string> {
        if (text.empty()) return std::nullopt;
        std::size_t end = text.find('\n');
        std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        std::string line(text.substr(0, length));
        text.remove_prefix(length);
        return line;
    };
    for (std::size_t line = 0;; ++line) {
        std::optional<std::string> e = next(expected), a = next(actual);
        // When only one text has ended, its empty optional differs from the other's line.
        if (!e && !a) return std::nullopt;
        if (e != a) return Difference{line, e, a};
    }
}

std::string shell_quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        // Closes the quote, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

}  // namespace e2e
