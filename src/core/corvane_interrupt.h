// Ctrl-C and SIGTERM while TALO does work that must not be cut off halfway
// (a capture, a pause between requests or commands): inside a scope the
// signal only raises a flag, the request in flight completes, and the work
// gives up at its next request boundary with "Error: Interrupted".
#pragma once

// While one lives (they nest), SIGINT and SIGTERM raise the flag instead of
// their usual effect; the handlers before the outermost come back after it.
class ss_interrupt_scope {
public:
    ss_interrupt_scope();
    ~ss_interrupt_scope();
    ss_interrupt_scope(const ss_interrupt_scope&) = delete;
    ss_interrupt_scope& operator=(const ss_interrupt_scope&) = delete;
};

// The signal that raised the flag (SIGINT or SIGTERM), 0 when none did.
int ss_interrupt_signal();
inline bool ss_interrupted() { return ss_interrupt_signal() != 0; }
// True when interrupted; prints "\nError: Interrupted" the first time it is
// asked after the signal, so each layer may ask without saying it twice.
bool ss_report_interrupt();
// The command loop has dealt with the interrupt: the next one starts afresh.
void ss_clear_interrupt();
// What the signal handler does; tests raise the flag with it.
void ss_note_interrupt(int signal_number);
