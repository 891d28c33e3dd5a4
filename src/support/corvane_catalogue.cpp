/*
 * Reads object lists and single objects from the server and turns list replies into object
 * entries. ss_read checks the selection, builds either a V3 getproperties request or a Get
 * request, runs the exchange and wraps the token tree in a reply, freeing the tree when the read
 * fails. ss_tokens_to_objects walks a list reply's rows into the session's list or into a list the
 * caller owns. ss_object_update joins the two, skipping the read while list keeping is on and the
 * kind's list is still marked current. The generic SHOW refreshes a kind, then prints one object,
 * a list of names, or every object in full.
 */
#include "corvane_catalogue.h"

#include <cstdio>
#include <cstring>

#include "corvane_display.h"
#include "corvane_envelope.h"
#include "corvane_exchange.h"
#include "corvane_kinds.h"
#include "corvane_result.h"
#include "corvane_sentence.h"
#include "corvane_token.h"
#include "corvane_visible.h"

// Returns 0 when a manager name is set; otherwise prints the error and returns 1, the convention
// every check here follows.
int ss_check_manager_set(_parseblk* pb) {
    if (pb->state->manager_name) return 0;
    std::fputs("\nError: Command not valid until a manager is selected (SELECT MANAGER)", ss_out());
    return 1;
}

// The manager check runs first, so a session with no manager gets only the manager error.
int ss_check_cell_set(_parseblk* pb) {
    if (ss_check_manager_set(pb) != 0) return 1;
    if (pb->state->cell_id) return 0;
    std::fputs("\nError: Command not valid until a system is selected (SELECT SYSTEM)", ss_out());
    return 1;
}

ss_reply ss_read(_parseblk* pb, int kind, const char* cell_id, const char* id) {
    // Systems sit directly below the manager, so reading one needs only a manager; every other
    // kind also needs a selected system.
    if ((kind == kind_system ? ss_check_manager_set(pb) : ss_check_cell_set(pb)) != 0) return {};
    ss_request request(pb->state);
    // An empty id means a list read, so only a single DR group or vdisk takes the V3 getproperties
    // form; their lists use the Get form.
    if ((kind == kind_dr_group || kind == kind_vdisk) && *id) {
        request.replace("objecttype", kind == kind_vdisk ? "virtualdisk" : fenn_objects[kind]);
        request.replace("objectid", id);
        request.replace("scellid", cell_id);
        request.header_V3("getproperties");
        request.write_sentences_V3();
        request.trailer_V3();
    } else {
        // Queued after the header, so they are written first: ID, ElementID, credentials, Type.
        request.header("Get", fenn_objects[kind]);
        // Systems are not inside a cell, so their requests carry no ElementID.
        if (kind != kind_system) request.replace("ElementID", cell_id);
        request.replace("ID", id);
        request.write_sentences();
        request.trailer();
    }
    _token_info* tree = nullptr;
    // When the exchange fails or the reply reports a failed read, the tree is not handed to a
    // reply, so it is freed here and the caller gets an empty reply.
    if (ss_exchange_into_tree(pb, request.text().c_str(), &tree) != 0 || ss_test_for_read_failure(tree) != 0) {
        ss_deallocate_tokens(tree);
        return {};
    }
    return ss_reply(tree);
}

ss_reply ss_read_selected(_parseblk* pb, int kind, const char* id) { return ss_read(pb, kind, pb->state->cell_id, id); }

// With no list given, the session's entries of this kind are released first, so a null root leaves
// the kind empty and returns 0.
int ss_tokens_to_objects(_parseblk* pb, int kind, _token_info* root, _object_info** list) {
    if (!list) ss_release_objects(pb, kind);
    if (!root) return 0;
    ss_object_appender appender(pb, kind, list);
    // Rows are chained through sub and each row's fields through next. Name or ElementName gives
    // the name, and ID or ElementID gives the id; when a row has both, the later field wins.
    for (_token_info* row = root->sub; row; row = row->sub) {
        const char* name = nullptr;
        const char* id = nullptr;
        for (_token_info* item = row->next; item; item = item->next) {
            if (!item->name) continue;
            if (!std::strcmp(item->name, "Name") || !std::strcmp(item->name, "ElementName")) name = item->value;
            if (!std::strcmp(item->name, "ID") || !std::strcmp(item->name, "ElementID")) id = item->value;
        }
        // A row that lacks either field stops the conversion with 1, and the rows already added
        // stay in the list.
        if (!name || !id) {
            std::fprintf(ss_out(), "\nError: Name \"%s\" and/or Id \"%s\" not found in token list", "Name", "ID");
            ss_soap_print_tokens(pb, root);
            return 1;
        }
        appender.add(name, id);
    }
    // A list without rows is an empty list only when the reply says how the
    // read went; otherwise nothing of the list was there to read.
    if (!root->sub && !ss_reply_holds_outcome(root)) {
        std::fputs(ss_reply_unreadable_message, ss_out());
        return 1;
    }
    return 0;
}

namespace {
// keep_lists turns caching on; list_current records, per kind, whether the last list read is still
// current.
bool keep_lists = false;
bool list_current[kind_count] = {};
}  // namespace

// Switching keeping on or off marks every kind stale, so no list read before the switch is reused.
void ss_keep_object_lists(bool keep) {
    keep_lists = keep;
    ss_object_list_changed(kind_all);
}

void ss_object_list_changed(int kind) {
    for (int k = 0; k < kind_count; ++k)
        if (kind == kind_all || k == kind) list_current[k] = false;
}

int ss_object_update(_parseblk* pb, int kind) {
    if (keep_lists && list_current[kind]) return 0;
    ss_reply list = ss_read_selected(pb, kind, "");
    if (!list) return 1;
    int status = ss_tokens_to_objects(pb, kind, list.tokens());
    // A kind is marked current only on success while keeping is on, so a failed conversion makes
    // the next update read again.
    list_current[kind] = keep_lists && status == 0;
    return status;
}

_object_info* ss_object_update_and_find(_parseblk* pb, int kind, const char* name) {
    if (ss_object_update(pb, kind) != 0) return nullptr;
    return ss_find_object_id_error(pb, kind, name);
}

// The match is the first entry whose name is exactly equal. Once the read succeeds, the private
// list is released whether or not a match was found.
bool ss_find_on_system(_parseblk* pb, int kind, const char* cell_id, const char* name, std::string& id) {
    ss_reply reply = ss_read(pb, kind, cell_id, "");
    if (!reply) return false;
    _object_info* list = nullptr;
    bool found = false;
    if (ss_tokens_to_objects(pb, kind, reply.tokens(), &list) == 0) {
        for (const _object_info* entry = list; entry && !found; entry = entry->next) {
            if (std::strcmp(entry->name, name) != 0) continue;
            id = entry->id;
            found = true;
        }
        if (!found) std::fprintf(ss_out(), "\nError: %s not found", ss_visible(name).c_str());
    }
    ss_release_list(list);
    return found;
}

int ss_show_one_object(_parseblk* pb, _object_info* entry) {
    ss_reply reply = ss_read_selected(pb, entry->kind, entry->id);
    if (!reply) return 1;
    // When a result sink is set, the whole token tree goes to it and nothing is printed.
    if (ss_result_sink* result = ss_result()) {
        result->tree(reply.tokens());
        return 0;
    }
    std::fprintf(ss_out(), "\n%s information:", ss_visible(entry->name).c_str());
    ss_soap_print_tokens(pb, reply.tokens());
    return 0;
}

int ss_print_list_of_objects(_parseblk* pb, int kind) {
    bool any = false;
    // Without show_full, only names are listed, or name/ID rows for a result sink; with it, each
    // object is read again and shown whole.
    bool full = pb->state->command_flags & show_full;
    ss_result_sink* result = ss_result();
    if (result) result->list();
    for (_object_info* entry = pb->state->object_list; entry; entry = entry->next) {
        if (entry->kind != kind) continue;
        any = true;
        if (result && !full) {
            result->row({{"Name", entry->name}, {"ID", entry->id}});
            continue;
        }
        if (!full) {
            std::fputs("\n  ", ss_out());
            ss_put_visible(entry->name, ss_out());
            continue;
        }
        // A single failed read ends the listing with 1, and the objects already printed stay
        // printed.
        if (ss_show_one_object(pb, entry) != 0) return 1;
        if (entry->next && !result) std::fputs("\n", ss_out());
    }
    return any ? 0 : 1;
}

int ss_generic_show(_parseblk* pb, int kind) {
    session_state* s = pb->state;
    if (ss_object_update(pb, kind) != 0) return 1;
    // A named object is looked up in the refreshed list and shown alone; a missing name returns 1.
    if (s->object_name) {
        _object_info* entry = ss_find_object_id_error(pb, kind, s->object_name);
        if (!entry) return 1;
        return ss_show_one_object(pb, entry);
    }
    if (!ss_result())
        std::fprintf(ss_out(), kind == kind_system ? "\n%s available on this Manager:" : "\n%s available on this Cell:",
                     objects[kind]);
    // A return of 1 means either that the kind has no entries or that a full read failed; the
    // lookup below tells these apart.
    if (ss_print_list_of_objects(pb, kind) == 0) return 0;
    // A full listing that failed half-way has printed its error: the command failed.
    if (ss_find_object(pb, kind)) return 1;
    if (!ss_result()) std::fprintf(ss_out(), "\n  No %s found", objects[kind]);  // data: an empty list
    return 0;
}
