/*
 * Builds the replication-group requests from the words of a command line. Command words
 * (ss_add_dr_group_defaults, ss_set_dr_group) queue their first sentences on the session state and
 * choose the dispatcher. Option words then queue or replace sentences, and the dispatcher resolves
 * typed names to identifiers and sends. A member added, deleted or detached instead drops what was
 * queued, swaps the object and VDISK names, and finishes through ss_set_storage_dispatch.
 */
#include "corvane_drm.h"

#include <cstdio>
#include <utility>

#include "corvane_catalogue.h"
#include "corvane_envelope.h"
#include "corvane_exchange.h"
#include "corvane_generic.h"
#include "corvane_kinds.h"
#include "corvane_memory.h"
#include "corvane_names.h"
#include "corvane_sentence.h"
#include "corvane_storage.h"
#include "corvane_token.h"
#include "corvane_token_scan.h"

// ss_setup_tag_list stops at the first entry whose text is empty, so the trailing empty entry must
// stay last.
const char* const drm_create_tags[] = {
    "scellid",     "objectid",      "objecttype",            "objectname",
    "destscellid", "virtualdiskid", "remotevirtualdiskname", "destdiskgroupid",
    "drmmode",     "drcomments",    "",
};

const char ss_default_folder_id[] = "0808080808080808080808080808080808080808";
const char ss_empty_disk_group_id[] = "0000000000000000000000000000000000000000";

namespace {
// Uses the version-3 sentence form, unlike the plain helpers of the other command files, and
// always returns 0 so one-line option words can return it.
int queue(_parseblk* pb, const char* name, const char* value) {
    ss_replace_soap_sentence_V3(pb, name, value);
    return 0;
}

// A member change is sent as a change of the member virtual disk: what the
// group command queued so far does not belong in that request.
void discard_sentences(session_state* s) {
    ss_deallocate_soap_sentences(s->sentences);
    s->sentences = nullptr;
}

int must_be_specified(const char* word) {
    std::fprintf(ss_out(), "\nError: %s must be specified", word);
    return 1;
}

// Resolves a disk group of another system, read on that system; queues
// `destdiskgroupid` (plain or version 3) on success.
int queue_remote_group(_parseblk* pb, const char* system_id, const char* group, bool v3) {
    std::string id;
    if (!ss_find_on_system(pb, kind_disk_group, system_id, group, id)) return 1;
    if (v3)
        ss_replace_soap_sentence_V3(pb, "destdiskgroupid", id.c_str());
    else
        ss_replace_soap_sentence(pb, "destdiskgroupid", id.c_str());
    return 0;
}

// Adding a member: the group to join, and the disk group its copy goes to on
// the group's destination system (the first scellid of the group's reply).
int queue_member_addition(_parseblk* pb, const _object_info* group) {
    session_state* s = pb->state;
    // The empty group identifier goes first. With DISK_GROUP given, queue_remote_group replaces
    // it; otherwise the request keeps it.
    ss_replace_soap_sentence(pb, "destdiskgroupid", ss_empty_disk_group_id);
    ss_replace_soap_sentence(pb, "addtogroupid", group->id);
    if (!s->dr_disk_group_name) return 0;
    ss_reply reply = ss_read_selected(pb, kind_dr_group, group->id);
    if (!reply) return 1;
    const char* destination = nullptr;
    // Only the first scellid of the group's reply is taken as the destination system; when none is
    // found the addition fails with 1.
    if (scan_required_token(&destination, reply.tokens(), "scellid", 1) != 0) return 1;
    return queue_remote_group(pb, destination, s->dr_disk_group_name, false);
}

// Deleting or detaching: only a member of the group (the group's own name is
// its first objectname, its members follow).
int check_membership(_parseblk* pb, const _object_info* group) {
    session_state* s = pb->state;
    ss_reply reply = ss_read_selected(pb, kind_dr_group, group->id);
    if (!reply) return 1;
    if (scan_for_token_value(reply.tokens(), "objectname", s->object_name)) return 0;
    // The names are swapped by now: object_name holds the member virtual disk and vdisk_name the
    // group, so the message names the member, then the group.
    std::fprintf(ss_out(), "\nError: %s not a member of %s", s->object_name, s->vdisk_name);
    return 1;
}
}  // namespace

void ss_setup_tag_list(_parseblk* pb, const char* const* tags) {
    for (; **tags; ++tags) ss_replace_soap_sentence_V3(pb, *tags, "");
}

int ss_add_dr_group_defaults(_parseblk* pb) {
    // The whole tag list is queued empty first, fixing each sentence's place; the values below and
    // in the dispatcher replace entries without moving them.
    ss_setup_tag_list(pb, drm_create_tags);
    queue(pb, "objectid", ss_default_folder_id);
    queue(pb, "objecttype", "drmgroup");
    queue(pb, "destdiskgroupid", ss_empty_disk_group_id);
    queue(pb, "drmmode", "source");
    pb->state->dispatch = ss_add_dr_group_dispatch;
    return 0;
}

// Queues scellid and objectid empty so they hold the first places; the dispatcher fills scellid
// once the cell is checked.
int ss_set_dr_group(_parseblk* pb) {
    queue(pb, "scellid", "");
    queue(pb, "objectid", "");
    queue(pb, "objecttype", "drmgroup");
    pb->state->dispatch = ss_set_dr_group_dispatch;
    return 0;
}

int ss_add_dr_group_dispatch(_parseblk* pb) {
    session_state* s = pb->state;
    if (ss_check_new_name(pb) != 0 || ss_check_cell_set(pb) != 0) return 1;
    if (s->folder_name) {
        _object_info* folder = ss_object_update_and_find(pb, kind_folder, s->folder_name);
        if (!folder) return 1;
        queue(pb, "objectid", folder->id);
    }
    // VDISK and DESTINATION_SYSTEM are both required, and each is resolved to its identifier; a
    // lookup that fails returns 1.
    if (!s->vdisk_name) return must_be_specified("VDISK");
    _object_info* vdisk = ss_object_update_and_find(pb, kind_vdisk, s->vdisk_name);
    if (!vdisk) return 1;
    queue(pb, "virtualdiskid", vdisk->id);
    if (!s->dr_destination_name) return must_be_specified("DESTINATION_SYSTEM");
    _object_info* destination = ss_object_update_and_find(pb, kind_system, s->dr_destination_name);
    if (!destination) return 1;
    queue(pb, "destscellid", destination->id);
    // DISK_GROUP names a group on the destination system, so it is looked up there, using the
    // destination identifier just resolved.
    if (s->dr_disk_group_name && queue_remote_group(pb, destination->id, s->dr_disk_group_name, true) != 0)
        return 1;
    // The header is written before scellid and objecttype are queued. Both replace empty entries
    // from the tag list, so the body keeps the order of drm_create_tags.
    ss_soap_header_V3(pb, "createobject");
    queue(pb, "scellid", s->cell_id);
    queue(pb, "objecttype", "drmgroup");
    ss_write_soap_sentences_V3(pb);
    ss_soap_trailer_V3(pb);
    if (ss_exchange_and_tokenize(pb) != 0) return 1;
    return ss_check_success_fail(pb);
}

// A group property is a change of the group; a member added, deleted or
// detached is a change of the member virtual disk.
int ss_set_dr_group_dispatch(_parseblk* pb) {
    session_state* s = pb->state;
    if (ss_check_cell_set(pb) != 0) return 1;
    queue(pb, "scellid", s->cell_id);
    if (!s->vdisk_name) return ss_set_object(pb, kind_dr_group);
    // Example: SET DR_GROUP g VDISK v leaves object_name as v, the member whose request is sent,
    // and vdisk_name as g, the group looked up next.
    std::swap(s->object_name, s->vdisk_name);
    _object_info* group = ss_object_update_and_find(pb, kind_dr_group, s->vdisk_name ? s->vdisk_name : "");
    if (!group) return 1;
    // dr_storage_added, set by the ADD word, chooses addition; every other case must name a
    // current member.
    int result = s->dr_storage_added ? queue_member_addition(pb, group) : check_membership(pb, group);
    if (result != 0) return 1;
    return ss_set_storage_dispatch(pb);
}

// Option words.

int ss_drcomment_V3(_parseblk* pb) {
    // A comment longer than ss_max_comment_length is refused before anything is queued.
    if (pb->string_length > ss_max_comment_length) {
        std::fprintf(ss_out(), "\nError: Comment too long, limit %u characters", ss_max_comment_length);
        return 1;
    }
    ss_replace_soap_sentence_count_V3(pb, "drcomments", pb->string_value, pb->string_length);
    return ss_valid_chars(pb, pb->string_value, pb->string_length, "comments");
}

int ss_add_disk_group_name_V3(_parseblk* pb) {
    // The name is kept in the state and resolved at dispatch: on the destination system for
    // creation, or on the group's destination for an added member.
    return ss_validate_and_copy_name(pb, &pb->state->dr_disk_group_name);
}

int ss_add_remote_disk_name(_parseblk* pb) {
    ss_replace_soap_sentence_count_V3(pb, "remotevirtualdiskname", pb->string_value, pb->string_length);
    return 0;
}

int ss_add_operation_async(_parseblk* pb) { return queue(pb, "writemode", "asynchronous"); }
int ss_add_operation_sync(_parseblk* pb) { return queue(pb, "writemode", "synchronous"); }

int ss_set_dr_group_access_read_only(_parseblk* pb) { return queue(pb, "accessmode", "readonly"); }
int ss_set_dr_group_noaccess(_parseblk* pb) { return queue(pb, "accessmode", "disable"); }

int ss_set_dr_group_failover(_parseblk* pb) { return queue(pb, "sitefailover", ""); }
int ss_set_dr_group_failsafe(_parseblk* pb) { return queue(pb, "failsafe", "enable"); }
int ss_set_dr_group_nofailsafe(_parseblk* pb) { return queue(pb, "failsafe", "disable"); }
int ss_set_dr_group_suspend(_parseblk* pb) { return queue(pb, "suspend", "suspend"); }
int ss_set_dr_group_nosuspend(_parseblk* pb) { return queue(pb, "suspend", "resume"); }

int ss_add_storage_to_dr(_parseblk* pb) {
    // Anything queued earlier in the command is dropped, so option words typed before this one do
    // not reach the member request; ss_set_dr_group_dispatch reads the flag.
    discard_sentences(pb->state);
    pb->state->dr_storage_added = 1;
    return 0;
}

int ss_delete_storage_from_dr(_parseblk* pb) {
    discard_sentences(pb->state);
    ss_replace_soap_sentence(pb, "removefromdrgroup", "delete");
    return 0;
}

int ss_detach_storage_from_dr(_parseblk* pb) {
    discard_sentences(pb->state);
    ss_replace_soap_sentence(pb, "removefromdrgroup", "detach");
    return 0;
}
