// Text from the array or from a file as it may reach a terminal: a control
// character in it (an escape sequence, a bell, a carriage return) is shown,
// not obeyed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Control characters other than tab and line feed, and DEL, in caret
// notation (ESC as ^[, BEL as ^G, DEL as ^?); every other byte as it is.
std::string ss_visible(std::string_view text);
// Writes `text` so, without a copy when it holds nothing to show.
void ss_put_visible(std::string_view text, FILE* out);
