// Physical-disk commands: SET DISK and SHOW DISK.
#pragma once

#include "corvane_state.h"

