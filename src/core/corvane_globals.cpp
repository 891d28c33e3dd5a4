// The session-wide globals and their start values.
#include "corvane_state.h"

int input_source = input_none;
