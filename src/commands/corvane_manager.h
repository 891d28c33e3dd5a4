// Management-server commands: SELECT MANAGER with its credentials, and
// SHOW MANAGER.
#pragma once

#include "corvane_state.h"

int ss_select_manager_name(_parseblk* pb);
int ss_select_manager_username(_parseblk* pb);
int ss_select_manager_password(_parseblk* pb);
int ss_select_manager_dispatch(_parseblk* pb);

int ss_show_manager_dispatch(_parseblk* pb);

// A manager that stands in for every SELECT MANAGER (a rehearsal's private
// copy): the host typed and its credentials are set aside, those given here
// are used, and the line says so. Null address: none stands in.
void ss_set_manager_stand_in(const char* address, const char* user, const char* password);
