/*
 * Runs the capture commands. Two entry points record the typed script name in the session state;
 * the validation one also switches the session's dispatch to the checksum check. The capture
 * dispatch runs the steps of restore_steps in order and stops at the first step that fails. It
 * then commits the step files on success or discards them otherwise, and lists the skipped
 * snapshots only when all went well.
 */
#include "corvane_configuration.h"

#include <cstdio>
#include <string>
#include <vector>

#include "corvane_capture_script.h"
#include "corvane_capture_steps.h"
#include "corvane_interrupt.h"
#include "corvane_names.h"
#include "corvane_text_cleanup.h"

int ss_capture_configuration_file(_parseblk* pb) {
    return ss_validate_and_copy_name(pb, &pb->state->capture_file_name);
}

int ss_capture_validation_file(_parseblk* pb) {
    session_state* s = pb->state;
    ss_validate_and_copy_name(pb, &s->capture_file_name);
    s->dispatch = ss_validate_configuration_dispatch;
    return 0;
}

namespace {
// Objects read but not written, one line per kind, on the screen only.
void report_left_out() {
    const std::vector<std::string>& snapshots = ss_capture_left_out();
    if (snapshots.empty()) return;
    // With five snapshots, the first three are named and " and 2 more" follows.
    constexpr size_t shown = 3;
    std::string names;
    for (size_t i = 0; i < snapshots.size() && i < shown; ++i)
        names += (i ? ", " : "") + ss_shown_text(snapshots[i].c_str());
    if (snapshots.size() > shown) names += " and " + std::to_string(snapshots.size() - shown) + " more";
    std::fprintf(ss_out(), "\n    Not captured: %zu snapshot%s (%s)", snapshots.size(), snapshots.size() == 1 ? "" : "s",
                 names.c_str());
}
}  // namespace

int ss_capture_all_dispatch(_parseblk* pb) {
    session_state* s = pb->state;
    if (s->capture_file_name) {
        ss_set_capture_extension(s);
        if (check_for_overwrite(pb) != 0) return 1;
    }
    // From here on an interrupt stops the capture between two requests, and
    // no step file is left half-written.
    ss_interrupt_scope scope;
    std::fputs("\n    CAPTURE CONFIGURATION may take awhile.  Do not modify configuration\n    until command is "
               "complete.\n\n",
               ss_out());
    ss_take_capture_time();
    int status = 0;
    for (int step = 0; step < ss_capture_step_count && status == 0; ++step) {
        // Reset per step, so the progress dots are counted for the current step only.
        dot_count = 0;
        status = restore_steps[step](pb, step);
    }
    ss_capture_release_kept();
    // An interrupt turns a clean run into a failure, so its partial files are discarded rather
    // than committed.
    if (status == 0 && ss_report_interrupt()) status = 1;
    if (s->capture_file_name) {
        if (status == 0) {
            status = ss_commit_capture_files();
        } else {
            ss_discard_capture_files();
        }
        // Reached both when a step failed and when the commit itself failed.
        if (status != 0)
            std::fputs("\n    No step file was written: any from an earlier capture are as they were", ss_out());
    }
    if (status == 0) report_left_out();
    return status;
}
