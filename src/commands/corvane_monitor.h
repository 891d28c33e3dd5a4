// Environmental-monitor commands: SET MONITOR and SHOW MONITOR.
#pragma once

#include "corvane_state.h"

