/*
 * Holds the current output stream, stdout at start; ss_output_switch saves it on construction and
 * puts it back on destruction.
 */
#include "corvane_output.h"

namespace ss_detail {
FILE* output = stdout;
}

void ss_set_out(FILE* stream) { ss_detail::output = stream; }

ss_output_switch::ss_output_switch(FILE* stream) : before_(ss_detail::output) { ss_detail::output = stream; }

ss_output_switch::~ss_output_switch() { ss_detail::output = before_; }
