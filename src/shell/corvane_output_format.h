// The run's output format (--output): text for people, or JSON for
// programs. Each mode (a run, --check, --diff, --rehearse) writes its own.
#pragma once

void ss_set_json_output(bool json);
bool ss_json_output();
