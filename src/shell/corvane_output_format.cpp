/*
 * Keeps the run's output format in one file-scope flag, text unless set.
 */
#include "corvane_output_format.h"

namespace {
bool json_output = false;
}  // namespace

void ss_set_json_output(bool json) { json_output = json; }
bool ss_json_output() { return json_output; }
