// Folder commands: ADD, SET, SHOW and DELETE FOLDER.
#pragma once

#include "corvane_state.h"

int ss_add_folder_dispatch(_parseblk* pb);
