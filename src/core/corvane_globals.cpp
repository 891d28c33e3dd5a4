// The session-wide globals and their start values.
#include "corvane_state.h"

FILE* OutFile = nullptr;
int input_source = input_none;
