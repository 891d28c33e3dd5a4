/*
 * Makes control characters visible: each C0 control other than tab and newline, and also DEL, is
 * written as a caret followed by the character with bit 0x40 flipped. Text without any of them is
 * written unchanged, without copying.
 */
#include "corvane_visible.h"

namespace {
bool shown(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F; }

size_t first_shown(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (shown(static_cast<unsigned char>(text[i]))) return i;
    return text.size();
}
}  // namespace

std::string ss_visible(std::string_view text) {
    size_t start = first_shown(text);
    // The prefix before the first such character is copied in one piece.
    std::string out(text.substr(0, start));
    for (size_t i = start; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!shown(c)) {
            out += static_cast<char>(c);
            continue;
        }
        out += '^';
        // Flipping 0x40 maps 0x01 to A, 0x1B to [ and 0x7F to ?.
        out += static_cast<char>(c ^ 0x40);
    }
    return out;
}

void ss_put_visible(std::string_view text, FILE* out) {
    if (first_shown(text) == text.size()) {
        std::fwrite(text.data(), 1, text.size(), out);
        return;
    }
    std::string visible = ss_visible(text);
    std::fwrite(visible.data(), 1, visible.size(), out);
}
