// Event-list commands (SHOW DISK_EVENT, SHOW MANAGEMENT_EVENT) and SHOW TIME.
#pragma once

#include "corvane_state.h"

int ss_show_time_dispatch(_parseblk* pb);
