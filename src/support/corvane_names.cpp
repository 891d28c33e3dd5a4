/*
 * Checks and stores the names, comments and numbers a command supplies, and queues each one as a
 * request sentence. The character checks stop at the first forbidden printable character or the
 * first byte outside 32 to 126. They print a caret under that character in the echoed command line
 * and then an error. caret_column derives that position from the parser block. Values are copied
 * into session fields by replace_text, which releases the field's previous copy first.
 */
#include "corvane_names.h"

#include <cstdio>
#include <cstring>

#include "corvane_memory.h"
#include "corvane_prompt.h"
#include "corvane_sentence.h"

namespace {
const char ss_module[] = "corvane_names";

// The memchr length is sizeof minus one, so the terminating null is never matched as a forbidden
// character.
const char forbidden_chars[] = "?\"/\\<>*|:&+,%";

// Compares addresses as integers, so a pointer into a copy held elsewhere can be tested against
// the command text. The end is exclusive.
bool inside(const char* p, const char* begin, const char* end) {
    auto at = reinterpret_cast<uintptr_t>(p);
    return at >= reinterpret_cast<uintptr_t>(begin) && at < reinterpret_cast<uintptr_t>(end);
}

// Column of the character `text[index]` in the echoed command line. Values
// still inside the command text are placed exactly; a copy is placed from the
// parser's position after the value, less the value's length.
long caret_column(const _parseblk* pb, const char* text, uint32_t length, uint32_t index) {
    long offset;
    const char* command_end = pb->cursor ? pb->cursor + pb->remaining : nullptr;
    // The bound is command_end + 1, so text starting right at the parser's end position still
    // counts as inside. Example: command start 100, cursor 110, remaining 5, text at 106, index 2:
    // offset is 6 + 2 = 8, returned after the prompt length plus 2.
    if (pb->command_start && command_end && inside(text, pb->command_start, command_end + 1))
        offset = (text - pb->command_start) + index;
    else if (pb->command_start && pb->cursor)
        offset = (pb->cursor - pb->command_start) - static_cast<long>(length) + index;
    else
        offset = index;
    // A copy longer than the text consumed so far would give a negative offset, so the caret is
    // clamped to the command's first column.
    if (offset < 0) offset = 0;
    return static_cast<long>(std::strlen(ss_prompt_name(pb))) + 2 + offset;
}

void replace_text(char** field, const char* text, uint32_t length) {
    // Each call replaces the field's previous copy, so a value given twice in one command leaves
    // only the last.
    ss_deallocate_mem(*field, ss_module, __LINE__);
    *field = ss_copy_count(text, length);
}
}  // namespace

int ss_valid_chars(_parseblk* pb, const char* text, uint32_t length, const char* word) {
    for (uint32_t i = 0; i < length; ++i) {
        char c = text[i];
        bool unprintable = c < 32 || c > 126;
        if (!unprintable && !std::memchr(forbidden_chars, c, sizeof forbidden_chars - 1)) continue;
        ss_print_caret(static_cast<int>(caret_column(pb, text, length, i)));
        if (unprintable)
            std::fprintf(ss_out(), "\nError: Invalid non-printable character in %s at or near here",
                         word);
        else
            std::fprintf(ss_out(), "\nError: Invalid character \"%c\" in %s at or near here", c, word);
        // Only the first bad character is reported; the rest of the value is not examined.
        return 1;
    }
    return 0;
}

int ss_valid_characters(_parseblk* pb, const char* text, uint32_t length) {
    // The length limit is tested before the characters, so an overlong name gets a message but no
    // caret.
    if (length > ss_max_name_length) {
        std::fprintf(ss_out(), "\nError: Name too long, limit %u characters", ss_max_name_length);
        return 1;
    }
    return ss_valid_chars(pb, text, length, "name");
}

int ss_validate_and_copy_name(_parseblk* pb, char** field) {
    // Copies the parser's current value by its length, so the value needs no terminating null.
    replace_text(field, pb->string_value, pb->string_length);
    return 0;
}

int ss_validate_and_copy_name_sentence(_parseblk* pb, const char* sentence, char** field) {
    ss_validate_and_copy_name(pb, field);
    ss_replace_soap_sentence(pb, sentence, *field);
    return 0;
}

int ss_object_name(_parseblk* pb) { return ss_validate_and_copy_name(pb, &pb->state->object_name); }

namespace {
int new_name(_parseblk* pb, bool version3) {
    const char* value = pb->string_value;
    uint32_t length = pb->string_length;
    // A new name must be a plain name: any backslash is refused before anything is queued or
    // stored.
    if (length && std::memchr(value, '\\', length)) {
        std::fputs("\nError: Cannot specify directory or \\ACTIVE on the new name", ss_out());
        return 1;
    }
    if (version3)
        ss_replace_soap_sentence_count_V3(pb, "objectname", value, length);
    else
        ss_replace_soap_sentence_count(pb, "Name", value, length);
    // The sentence and the session copy are made before the character check, so a name that then
    // fails the check has already been queued and stored.
    replace_text(&pb->state->new_name, value, length);
    return ss_valid_characters(pb, value, length);
}
}  // namespace

int ss_rename_newname(_parseblk* pb) { return new_name(pb, false); }

int ss_rename_newname_V3(_parseblk* pb) { return new_name(pb, true); }

int ss_comment(_parseblk* pb) {
    if (pb->string_length > ss_max_comment_length) {
        std::fprintf(ss_out(), "\nError: Comment too long, limit %u characters",
                     ss_max_comment_length);
        return 1;
    }
    ss_replace_soap_sentence_count(pb, "comments", pb->string_value, pb->string_length);
    // The comment's length is checked before it is queued, but its characters only after. Bad
    // characters are reported as being in a comment.
    return ss_valid_chars(pb, pb->string_value, pb->string_length, "comment");
}

int ss_raven_id(_parseblk* pb) {
    if (pb->number > ss_max_os_unit_id) {
        std::fprintf(ss_out(), "\nError: Maximum OS ID is %d", static_cast<int>(ss_max_os_unit_id));
        return 1;
    }
    // 16 bytes hold any 32-bit unsigned value in decimal: at most 10 digits and the null.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", pb->number);
    ss_replace_soap_sentence(pb, "RavenID", digits);
    return 0;
}
