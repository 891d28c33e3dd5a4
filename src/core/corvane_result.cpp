/*
 * Holds the one result sink pointer, null at start, which commands read to choose between data and
 * text.
 */
#include "corvane_result.h"

namespace {
ss_result_sink* current = nullptr;
}  // namespace

ss_result_sink* ss_result() { return current; }
void ss_set_result(ss_result_sink* sink) { current = sink; }
