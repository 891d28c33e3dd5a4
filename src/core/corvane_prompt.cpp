/*
 * Picks the prompt's name: regression modes first, then the selected cell, else a fixed
 * placeholder. The caret is printed after column spaces.
 */
#include "corvane_prompt.h"

#include <cstdio>

const char* ss_prompt_name(const _parseblk* pb) {
    const session_state* s = pb->state;
    if (s->session_flags & (regression_create | regression_test)) return "RegressionTest";
    if (s->cell_name) return s->cell_name;
    return "NoSystemSelected";
}

void ss_print_caret(int column) { std::fprintf(ss_out(), "%*s^", column, ""); }
