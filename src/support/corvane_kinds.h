// Object kinds: the display names used in messages and the element type
// names the server knows them by, indexed by kind number.
#pragma once

#include "corvane_object_info.h"  // the kind numbers

// Both tables have a row per kind, then an empty string.
extern const char* const objects[kind_count + 1];
extern const char* const fenn_objects[kind_count + 1];
