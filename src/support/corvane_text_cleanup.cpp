/*
 * Cleans texts in place, moving each kept character toward the start and ending the text with a
 * new null. It also renders a text for display, spelling out each byte outside 32 to 126 as
 * <0xHH>.
 */
#include "corvane_text_cleanup.h"

#include <cstdio>
#include <cstring>

namespace {
bool printable(char c) { return c >= 32 && c <= 126; }
}  // namespace

void ss_remove_unprintable_chars(char* text) {
    char* out = text;
    for (const char* in = text; *in; ++in)
        if (printable(*in)) *out++ = *in;
    *out = '\0';
}

void ss_pack_string(char* text) {
    // A blank is dropped when another blank follows it, so the last blank of each run stays: "a
    // b" becomes "a b".
    char* out = text;
    for (const char* in = text; *in; ++in)
        if (!(in[0] == ' ' && in[1] == ' ')) *out++ = *in;
    *out = '\0';
}

void ss_strip_special_from_end(char* text) {
    // Read as signed, bytes of 128 and up are negative, so they are cut along with control
    // characters. The loop stops at the first byte from the end that is 32 or more.
    size_t length = std::strlen(text);
    while (length && static_cast<signed char>(text[length - 1]) < 32) text[--length] = '\0';
}

std::string ss_shown_text(const char* text) {
    std::string shown;
    for (const char* in = text ? text : ""; *in; ++in) {
        if (printable(*in)) {
            shown += *in;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "<0x%02X>", static_cast<unsigned char>(*in));
            shown += code;
        }
    }
    return shown;
}
