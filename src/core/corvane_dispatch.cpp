/*
 * Two fixed dispatch routines: one does nothing and succeeds, the other reports an incomplete
 * command and fails.
 */
#include "corvane_dispatch.h"

#include <cstdio>

int ss_dr_null_dispatch(_parseblk*) { return 0; }

int ss_incomplete_command(_parseblk*) {
    std::fputs("\nError: Incomplete command", ss_out());
    return 1;
}
