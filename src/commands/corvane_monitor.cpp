#include "corvane_monitor.h"

#include "corvane_catalogue.h"
#include "corvane_generic.h"
#include "corvane_kinds.h"

