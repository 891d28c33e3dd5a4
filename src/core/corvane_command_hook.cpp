/*
 * Holds the one command runner and one command checker installed from above; each call forwards to
 * its hook, or does nothing or accepts the text when none is set.
 */
#include "corvane_command_hook.h"

namespace {
ss_command_runner g_runner = nullptr;
ss_command_checker g_checker = nullptr;
}  // namespace

void ss_set_command_runner(ss_command_runner runner) { g_runner = runner; }

void ss_run_command(_parseblk* pb, char* text, const uint32_t* delay) {
    if (g_runner) g_runner(pb, text, delay);
}

void ss_set_command_checker(ss_command_checker checker) { g_checker = checker; }

bool ss_check_command(const char* text, std::string& message) { return !g_checker || g_checker(text, message); }
