/*
 * Turns SIGINT and SIGTERM into a flag while at least one scope lives, counting nested scopes so
 * that only the outermost installs the handler and restores the saved ones. The flag stays raised
 * until ss_clear_interrupt, and g_reported limits the message to one print per interrupt.
 */
#include "corvane_interrupt.h"

#include <signal.h>

#include <cstdio>

#include "corvane_state.h"

namespace {
volatile sig_atomic_t g_signal = 0;
bool g_reported = false;
int g_depth = 0;
struct sigaction g_saved_int {};
struct sigaction g_saved_term {};

// Stores into a volatile sig_atomic_t only, the one kind of write a signal handler may make
// portably.
extern "C" void on_signal(int signal_number) { g_signal = signal_number; }
}  // namespace

ss_interrupt_scope::ss_interrupt_scope() {
    // Inner scopes only count; their destructors likewise return before restoring anything.
    if (g_depth++ > 0) return;
    struct sigaction catch_it {};
    catch_it.sa_handler = on_signal;
    sigemptyset(&catch_it.sa_mask);
    // Restarted calls keep a request in flight going to its end.
    catch_it.sa_flags = SA_RESTART;
    sigaction(SIGINT, &catch_it, &g_saved_int);
    sigaction(SIGTERM, &catch_it, &g_saved_term);
}

ss_interrupt_scope::~ss_interrupt_scope() {
    if (--g_depth > 0) return;
    sigaction(SIGINT, &g_saved_int, nullptr);
    sigaction(SIGTERM, &g_saved_term, nullptr);
}

int ss_interrupt_signal() { return g_signal; }

bool ss_report_interrupt() {
    if (!g_signal) return false;
    if (!g_reported) std::fputs("\nError: Interrupted", ss_out());
    g_reported = true;
    return true;
}

void ss_clear_interrupt() {
    g_signal = 0;
    g_reported = false;
}

void ss_note_interrupt(int signal_number) { g_signal = signal_number; }
