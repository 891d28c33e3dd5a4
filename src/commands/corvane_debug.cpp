/*
 * Handlers for the hidden DEBUG commands. They test the confirmation prompt, set or clear the
 * debug_dump session flag, pass client debug flags on to the client, and report build information.
 * That report goes to the result sink as fields when one exists, and otherwise to the output as
 * text.
 */
#include "corvane_debug.h"

#include <cstdio>

#include "corvane_confirm.h"
#include "corvane_dispatch.h"
#include "corvane_exchange.h"
#include "corvane_names.h"
#include "corvane_seams.h"
#include "corvane_version.h"
#include "corvane_result.h"

namespace {
const char* const build_number = ss_build_number;
const char* const build_version = ss_interface_version;
constexpr char build_date[] = "Jul 14 2004";
constexpr char build_time[] = "18:05:28";
}  // namespace

int ss_ar_debug_are_you_sure(_parseblk*) {
    // The test only reports what ss_are_you_sure returned; the command succeeds either way.
    int answer = ss_are_you_sure("\nThis is a test of the \"Are you sure\" capability of TALO");
    std::fputs(answer == 0 ? "\nA SUCCESS was returned" : "\nA FAILURE was returned", ss_out());
    return 0;
}

int ss_ar_debug_debug_dispatch(_parseblk*) {
    std::fputs("\nDEBUG: DEBUG DEBUG always successful", ss_out());
    return 0;
}

int ss_ar_debug_dump(_parseblk* pb) {
    // Only the debug_dump bit changes; the other session flags are kept.
    pb->state->session_flags |= debug_dump;
    return 0;
}

int ss_ar_debug_nodump(_parseblk* pb) {
    pb->state->session_flags &= ~debug_dump;
    return 0;
}

int ss_ar_debug_fenn_flags(_parseblk* pb) {
    // The flags are copied into the session first, and the client's debug level is then set from
    // them.
    ss_validate_and_copy_name(pb, &pb->state->fenn_flags);
    ss_set_client_debug_level(pb);
    return 0;
}

int ss_ar_debug_information(_parseblk*) {
    // A structured result takes precedence, and the text report runs only when there is no sink.
    if (ss_result_sink* result = ss_result()) {
        result->field("build", std::string_view(build_number));
        result->field("interface", std::string_view(build_version));
        result->field("build_date", std::string_view(build_date));
        result->field("build_time", std::string_view(build_time));
        result->field("dr_support", true);
        char version[ss_version_field_size] = {};
        char date[ss_version_field_size] = {};
        // The client version fields are added only when the library call returns 0.
        if (ss_client().get_version_information(version, date) == 0) {
            result->field("client_version", std::string_view(version));
            result->field("client_build_date", std::string_view(date));
        }
        return 0;
    }
    std::fprintf(ss_out(), "\n\nTALO Build %s for veltra quillon dorn %s on %s at %s\n", build_number, build_version,
                 build_date, build_time);
    std::fputs("DR support enabled\n", ss_out());
    char version[ss_version_field_size] = {};
    char date[ss_version_field_size] = {};
    // The text report prints "version unknown" when the library cannot supply its version.
    if (ss_client().get_version_information(version, date) == 0)
        std::fprintf(ss_out(), "%s, Build date: %s\n", version, date);
    else
        std::fputs("EMClientAPI version unknown\n", ss_out());
    return 0;
}
