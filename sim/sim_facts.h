// A system's facts for the checks every change makes (see SystemFacts):
// brought up to date on use, so a run of adds costs each add its own
// objects, not a walk over the whole system.
#pragma once

#include "sim_model.h"

namespace talosim {

const SystemFacts& facts_of(const System& sys);

}  // namespace talosim
