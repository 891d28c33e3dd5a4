// Any file through CAPTURE VALIDATE: no crash, no hang, and the verdict
// agrees with a plain line-by-line reading of the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "corvane_capture_script.h"
#include "corvane_state.h"

namespace {

constexpr std::string_view start_marker = "TALO CAPTURE script checksum start";
constexpr std::string_view end_marker = "TALO CAPTURE script checksum end: ";

bool holds_at_third(std::string_view line, std::string_view marker) {
    return line.size() >= 2 + marker.size() && line.substr(2, marker.size()) == marker;
}

// Whether the command loop would run the line: with a NUL read as DEL and
// trailing blanks, control and 8-bit bytes cut, a line that is not empty
// and does not start (after blanks) with "!".
bool would_run(std::string_view line) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    for (char& c : text)
        if (c == '\0') c = '\x7f';
    while (!text.empty() && static_cast<signed char>(text.back()) <= 32) text.pop_back();
    size_t first = text.find_first_not_of(' ');
    return first != std::string::npos && text[first] != '!';
}

// 0 unmodified, 1 modified or not a capture script: a line outside the
// sealed part that would run counts as a modification.
int expected_verdict(std::string_view data) {
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < data.size();) {
        size_t end = data.find('\n', at);
        end = end == std::string_view::npos ? data.size() : end + 1;
        lines.push_back(data.substr(at, end - at));
        at = end;
    }
    size_t i = 0;
    bool outside_runs = false;
    while (i < lines.size() && !holds_at_third(lines[i], start_marker)) outside_runs |= would_run(lines[i++]);
    if (i == lines.size()) return 1;
    uint32_t sum = ss_edc_seed;
    for (; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (holds_at_third(line, end_marker)) {
            unsigned long long value = 0;
            bool fits = true;
            for (char c : line.substr(2 + end_marker.size())) {
                int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                                 : -1;
                if (digit < 0) break;
                if (value >> 60) fits = false;
                value = value << 4 | static_cast<unsigned>(digit);
            }
            for (size_t after = i; after < lines.size(); ++after) outside_runs |= would_run(lines[after]);
            return fits && value == sum && !outside_runs ? 0 : 1;
        }
        sum = ss_edc_fold(sum, line.data(), line.size());
    }
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = std::fopen("/dev/null", "w");
    ss_set_out(sink);
    if (size == 0) return 0;  // fmemopen needs a byte
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FILE* stream = fmemopen(bytes.data(), bytes.size(), "r");
    if (!stream) return 0;
    int verdict = ss_validate_stream(stream);
    std::fclose(stream);
    if (verdict != expected_verdict(bytes)) std::abort();
    return 0;
}
