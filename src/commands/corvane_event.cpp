/*
 * Answers SHOW TIME with the local time, giving a structured result sink both the text and the
 * seconds when one is present, and printing the text otherwise.
 */
#include "corvane_event.h"

#include <cstdio>
#include <ctime>

#include "corvane_catalogue.h"
#include "corvane_kinds.h"
#include "corvane_seams.h"
#include "corvane_result.h"

// The local time in ctime form without its line end, on standard output.
int ss_show_time_dispatch(_parseblk*) {
    time_t now = ss_time_now();
    char text[64];
    struct tm local;
    if (!localtime_r(&now, &local) || !asctime_r(&local, text)) {
        std::fputs("\nError: Local time cannot be shown", ss_out());
        return 1;
    }
    size_t length = 0;
    while (static_cast<unsigned char>(text[length]) >= 32) ++length;
    // The text is cut at its first control character, which drops the newline that asctime_r puts
    // at the end.
    text[length] = '\0';
    if (ss_result_sink* result = ss_result()) {
        result->field("time", std::string_view(text));
        result->field("seconds", static_cast<std::int64_t>(now));
        return 0;
    }
    std::printf("\n%s", text);
    return 0;
}

