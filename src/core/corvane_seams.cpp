/*
 * Routes the command side's input stream, sleeps, clock and manager client through replaceable
 * pointers. When unset, each falls back to stdin, the real sleep, time() or the library table. The
 * library table binds each ss_manager_client member to its client API function, and ss_set_client
 * swaps the whole table at once.
 */
#include "corvane_seams.h"

#include <unistd.h>

#include <cstring>

#include "EMClientAPIDebug.h"
#include "EMClientAPITNG.h"
#include "EMClientAPITNGDiag.h"
#include "corvane_interrupt.h"

namespace {
FILE* g_input = nullptr;
ss_sleep_fn g_sleep = nullptr;
ss_time_fn g_time = nullptr;

// The record stays inside the seam, so the command side needs no client header.
int library_version_information(char* version, char* build_date) {
    EMClientAPITNGVersionInformation info{};
    // Both fields must match this size, so copying sizeof bytes fills exactly the callers'
    // ss_version_field_size buffers.
    static_assert(sizeof info.version == ss_version_field_size && sizeof info.buildDate == ss_version_field_size);
    int code = EMClientAPITNGGetVersionInformation(&info);
    if (code != 0) return code;
    std::memcpy(version, info.version, sizeof info.version);
    std::memcpy(build_date, info.buildDate, sizeof info.buildDate);
    return 0;
}

const ss_manager_client library_client = {
    EMClientAPITNGCommandEx,
    EMClientAPITNGRetriesRequired,
    EMClientAPITNGGetErrorDescription,
    EMClientAPITNGSetDebugMode,
    EMClientAPITNGGetEMVersion,
    EMClientAPITNGDiscoverStorageCellEx,
    EMClientAPITNGStartDKEXDiskName,
    EMClientAPITNGStopDKEX,
    EMClientAPITNGGetDKEXSummaryEx,
    library_version_information,
};
const ss_manager_client* g_client = &library_client;

void real_sleep(unsigned seconds) {
    // sleep() returns early on a signal: finish the wait unless the signal
    // was an interrupt.
    while (seconds > 0 && !ss_interrupted()) seconds = ::sleep(seconds);
}
}  // namespace

FILE* ss_input_stream() { return g_input ? g_input : stdin; }
void ss_set_input_stream(FILE* stream) { g_input = stream; }

bool ss_sleep(unsigned seconds) {
    // The scope makes Ctrl-C or SIGTERM only raise the flag during the pause. A pending interrupt
    // skips the wait, and the result also reports one that arrives during it, whether the sleep is
    // real or installed.
    ss_interrupt_scope scope;
    if (!ss_interrupted()) (g_sleep ? g_sleep : real_sleep)(seconds);
    return !ss_interrupted();
}
void ss_set_sleep(ss_sleep_fn fn) { g_sleep = fn; }

time_t ss_time_now() { return g_time ? g_time() : ::time(nullptr); }
void ss_set_time(ss_time_fn fn) { g_time = fn; }

const ss_manager_client& ss_client() { return *g_client; }
// A null argument puts the library table back, so g_client is never null.
void ss_set_client(const ss_manager_client* client) { g_client = client ? client : &library_client; }

int ss_client_debug_log_status(char* text, int size) { return EMClientAPIDebugLogStatus(text, size); }
