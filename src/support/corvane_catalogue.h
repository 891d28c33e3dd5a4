// Reading object lists and single objects from the server, resolving names,
// and the generic SHOW: list a kind, show one object or all in full.
#pragma once

#include <string>

#include "corvane_object.h"
#include "corvane_reply.h"
#include "corvane_state.h"

// Guards every request passes: a manager selected, and below the manager a system.
int ss_check_manager_set(_parseblk* pb);
int ss_check_cell_set(_parseblk* pb);

// Reads the list of a kind (empty id) or one object of the system `cell_id`
// in a request of its own: the reply, or an empty one after the failure was
// printed. The command's queued sentences, request buffer, reply, token tree
// and selected system are left as they are.
ss_reply ss_read(_parseblk* pb, int kind, const char* cell_id, const char* id);
// The same on the selected system.
ss_reply ss_read_selected(_parseblk* pb, int kind, const char* id);
// Replaces the kind's entries with the server's current list: 0 or 1.
int ss_object_update(_parseblk* pb, int kind);
// While TALO is the only one changing the system (a rehearsal rebuilding
// its private copy), a list read once serves every later update of its
// kind until the caller says that kind changed (kind_all: every kind), so
// a rebuild reads a list once per change of its kind, not once per command.
// Off: every update reads, as always.
void ss_keep_object_lists(bool keep);
void ss_object_list_changed(int kind);
_object_info* ss_object_update_and_find(_parseblk* pb, int kind, const char* name);
// The identifier of the object of that name on another system, found in a
// list of its own (the session's lists are left as they are): true, or
// false after the "not found" or the read's failure was printed.
bool ss_find_on_system(_parseblk* pb, int kind, const char* cell_id, const char* name, std::string& id);
// The rows of a list reply as the kind's entries: the session's list (its
// entries of the kind replaced) or, given `list`, a list of the caller's.
int ss_tokens_to_objects(_parseblk* pb, int kind, _token_info* root, _object_info** list = nullptr);

int ss_print_list_of_objects(_parseblk* pb, int kind);
int ss_show_one_object(_parseblk* pb, _object_info* entry);
int ss_generic_show(_parseblk* pb, int kind);
