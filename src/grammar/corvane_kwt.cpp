// The root table and every command group but ADD (corvane_kwt_add.cpp) and
// SET (corvane_kwt_set.cpp), in the order of the root table.
#include "corvane_kwt.h"

#include "corvane_builtin.h"
#include "corvane_cell.h"
#include "corvane_configuration.h"
#include "corvane_debug.h"
#include "corvane_disk.h"
#include "corvane_dispatch.h"
#include "corvane_drm.h"
#include "corvane_event.h"
#include "corvane_file.h"
#include "corvane_folder.h"
#include "corvane_generic.h"
#include "corvane_group.h"
#include "corvane_host.h"
#include "corvane_kinds.h"
#include "corvane_kwt_form.h"
#include "corvane_kwt_text.h"
#include "corvane_manager.h"
#include "corvane_monitor.h"
#include "corvane_names.h"
#include "corvane_options.h"
#include "corvane_power.h"
#include "corvane_regression.h"
#include "corvane_show.h"
#include "corvane_storage.h"
#include "corvane_unit.h"

using namespace kwt_form;

// The root words are listed alphabetically. Each entry gives a word or description, its flags, a
// routine (or null) and the table read next (or null when the command ends there). Every table in
// this file marks its final entry with `last`. RESTART and SHUTDOWN lead to the same follow-on
// table and differ only in their routine.
const _kw_desc Corvane_kwt[] = {
    kw(ss_text_add, none, nullptr, kwt_add),
    kw(ss_text_capture, none, nullptr, kwt_capture),
    run(ss_text_debug, hidden | full_word, ss_dr_null_dispatch, kwt_debug),
    kw(ss_text_delete, none, nullptr, kwt_delete),
    run(ss_text_emversion, none, ss_dr_emversion, nullptr),
    kw(ss_text_exercise_disk, none, nullptr, kwt_exercisedisk),
    run(ss_text_exit, none, ss_dr_exit, nullptr),
    kw(ss_text_file, none, nullptr, kwt_file),
    run(ss_text_help, none, ss_dr_help_dispatch, nullptr),
    run(ss_text_rediscover, none, ss_dr_rediscover, nullptr),
    kw(ss_text_regression, hidden, nullptr, kwt_regression),
    kw(ss_text_restart, none, ss_restart, kwt_shutdown_restart),
    kw(ss_text_select, none, nullptr, kwt_select),
    kw(ss_text_set, none, nullptr, kwt_set),
    kw(ss_text_show, none, nullptr, kwt_show),
    kw(ss_text_shutdown, last, ss_shutdown, kwt_shutdown_restart),
};

// CAPTURE

const _kw_desc kwt_capture[] = {
    run(ss_text_configuration, none, ss_capture_all_dispatch, kwt_capture_filename),
    kw(ss_text_validate, last, nullptr, kwt_capture_validate_filename),
};

// Follows CAPTURE CONFIGURATION; one free-text file name ends the command.
const _kw_desc kwt_capture_filename[] = {
    kw(ss_desc_capture_filename, free_text | last, ss_capture_configuration_file, nullptr),
};

// Follows CAPTURE VALIDATE. It has the same description as the CONFIGURATION table but a different
// routine, so the two captures stay apart.
const _kw_desc kwt_capture_validate_filename[] = {
    kw(ss_desc_capture_filename, free_text | last, ss_capture_validation_file, nullptr),
};

// DEBUG: hidden, and every word of it only in full. Any number of its
// subcommands may follow on one line.

const _kw_desc kwt_debug[] = {
    kw(ss_text_are_you_sure, hidden | full_word, ss_ar_debug_are_you_sure, kwt_debug),
    kw(ss_text_fenn_flags, assign | hidden | full_word, nullptr, kwt_debug_fenn_flags),
    run(ss_text_debug, hidden | full_word, ss_ar_debug_debug_dispatch, kwt_debug),
    kw(ss_text_dump, hidden | full_word, ss_ar_debug_dump, kwt_debug),
    kw(ss_text_nodump, hidden | full_word, ss_ar_debug_nodump, kwt_debug),
    kw(ss_text_information, hidden | full_word | last, ss_ar_debug_information, kwt_debug),
};

// The value after the FENN_FLAGS assign word returns to kwt_debug, so further debug subcommands
// may follow it on the line.
const _kw_desc kwt_debug_fenn_flags[] = {
    kw(ss_desc_fenn_flags, free_text | hidden | full_word | last, ss_ar_debug_fenn_flags, kwt_debug),
};

// DELETE

const _kw_desc kwt_delete[] = {
    run(ss_text_cell, hidden, ss_delete_cell_dispatch, kwt_del_cell_name),
    run(ss_text_disk_group, none, ss_delete_of<kind_disk_group>, kwt_del_group_name),
    run(ss_text_dr_group, none, ss_delete_of<kind_dr_group>, dr_delete_dr_group_name),
    run(ss_text_folder, none, ss_delete_of<kind_folder>, kwt_del_folder_name),
    run(ss_text_group, hidden, ss_delete_of<kind_disk_group>, kwt_del_group_name),
    run(ss_text_host, none, ss_delete_of<kind_host>, kwt_del_host_name),
    run(ss_text_lun, none, ss_delete_of<kind_lun>, kwt_del_unit_number),
    kw(ss_text_storage, hidden, ss_delete_storage, kwt_del_storage_name),
    run(ss_text_system, none, ss_delete_cell_dispatch, kwt_del_cell_name),
    kw(ss_text_vdisk, last, ss_delete_storage, kwt_del_storage_name),
};

// Shared by the hidden CELL and by SYSTEM, which also share one dispatch routine; the name goes to
// ss_object_name and ends the command.
const _kw_desc kwt_del_cell_name[] = {
    kw(ss_desc_cell_name, free_text | last, ss_object_name, nullptr),
};

// Shared by DISK_GROUP and the hidden GROUP, both of which delete kind_disk_group.
const _kw_desc kwt_del_group_name[] = {
    kw(ss_desc_group_name, free_text | last, ss_object_name, nullptr),
};

// Like the other DELETE name tables, one free-text name goes to ss_object_name; only the
// description differs.
const _kw_desc dr_delete_dr_group_name[] = {
    kw(ss_desc_dr_group_name, free_text | last, ss_object_name, nullptr),
};

// The folder name, handed to ss_object_name; nothing may follow it.
const _kw_desc kwt_del_folder_name[] = {
    kw(ss_desc_folder_name, free_text | last, ss_object_name, nullptr),
};

// The host name, handed to ss_object_name; nothing may follow it.
const _kw_desc kwt_del_host_name[] = {
    kw(ss_desc_host_name, free_text | last, ss_object_name, nullptr),
};

// The LUN is taken as free text, not as a number, and goes to ss_object_name like the other names.
const _kw_desc kwt_del_unit_number[] = {
    kw(ss_desc_lun, free_text | last, ss_object_name, nullptr),
};

// Used by both STORAGE (hidden) and VDISK, which share ss_delete_storage. Unlike the other DELETE
// names, this one leads on to the completion options.
const _kw_desc kwt_del_storage_name[] = {
    kw(ss_desc_vdisk_name, free_text | last, ss_object_name, kwt_del_storage_name_options),
};

// Each option leads back to this table, so WAIT_FOR_COMPLETION and NOWAIT_FOR_COMPLETION may each
// appear any number of times, in any order, after the name.
const _kw_desc kwt_del_storage_name_options[] = {
    kw(ss_text_wait_for_completion, none, ss_delete_storage_wait_for_completion, kwt_del_storage_name_options),
    kw(ss_text_nowait_for_completion, last, ss_delete_storage_nowait_for_completion, kwt_del_storage_name_options),
};

// EXERCISE_DISK

const _kw_desc kwt_exercisedisk[] = {
    kw(ss_text_start, none, nullptr, kwt_exercisedisk_start),
    run(ss_text_stop, none, ss_dr_exercisestop, nullptr),
    run(ss_text_summary, last, ss_dr_exercisesummary, nullptr),
};

// The keyword ALL comes before the free-text disk list, the same layout kwt_show_name uses so that
// a keyword wins over free text.
const _kw_desc kwt_exercisedisk_start[] = {
    run(ss_text_all, none, ss_dr_exercisestartall, nullptr),
    run(ss_desc_disk_list, free_text | last, ss_dr_exercisestart, nullptr),
};

// FILE

const _kw_desc kwt_file[] = {
    run(ss_desc_filename, free_text | last, ss_dr_filename, nullptr),
};

// REGRESSION (hidden)

const _kw_desc kwt_regression[] = {
    kw(ss_text_capture, none, nullptr, kwt_regression_create_file),
    kw(ss_text_test, last, nullptr, kwt_regression_test_file),
};

// REGRESSION CAPTURE takes either EXIT or a free-text file name, each ending the command.
const _kw_desc kwt_regression_create_file[] = {
    run(ss_text_exit, none, ss_dr_reg_create_exit, nullptr),
    kw(ss_desc_regression_create, free_text | last, ss_ar_reg_create, nullptr),
};

// REGRESSION TEST takes one free-text file name and ends there.
const _kw_desc kwt_regression_test_file[] = {
    kw(ss_desc_regression_run, free_text | last, ss_ar_reg_filename, nullptr),
};

// RESTART and SHUTDOWN

const _kw_desc kwt_shutdown_restart[] = {
    kw(ss_desc_power_name, free_text | last, ss_object_name, kwt_set_power_options),
};

// Reached after the RESTART or SHUTDOWN name. Both options lead back here, so ALL_PEERS and
// NOALL_PEERS may repeat in any order.
const _kw_desc kwt_set_power_options[] = {
    kw(ss_text_all_peers, none, ss_all_peers, kwt_set_power_options),
    kw(ss_text_noall_peers, last, ss_noall_peers, kwt_set_power_options),
};

// SELECT

const _kw_desc kwt_select[] = {
    kw(ss_text_cell, hidden, nullptr, kwt_select_cell),
    kw(ss_text_manager, none, nullptr, kwt_select_manager),
    kw(ss_text_system, last, nullptr, kwt_select_cell),
};

// Shared by the hidden CELL and by SYSTEM; no routine is set on those two words, so the name's
// routine does the work.
const _kw_desc kwt_select_cell[] = {
    kw(ss_desc_cell_name, free_text | last, ss_select_cell_name, nullptr),
};

// The manager address is followed by the optional PASSWORD and USERNAME assignments.
const _kw_desc kwt_select_manager[] = {
    kw(ss_desc_manager_address, free_text | last, ss_select_manager_name, kwt_select_manager_options),
};

// Both words are assign entries with no routine; the routine sits on the value table each one
// leads to.
const _kw_desc kwt_select_manager_options[] = {
    kw(ss_text_password, assign, nullptr, kwt_select_manager_password),
    kw(ss_text_username, assign | last, nullptr, kwt_select_manager_username),
};

// After the password value, control returns to the options table, so USERNAME may follow (and
// PASSWORD may repeat).
const _kw_desc kwt_select_manager_password[] = {
    kw(ss_desc_password, free_text | last, ss_select_manager_password, kwt_select_manager_options),
};

// Returns to the options table as well, so the two assignments may come in either order.
const _kw_desc kwt_select_manager_username[] = {
    kw(ss_desc_username, free_text | last, ss_select_manager_username, kwt_select_manager_options),
};

// SHOW: DISK_EVENT, MANAGEMENT_EVENT and TIME are hidden and only in full.

const _kw_desc kwt_show[] = {
    run(ss_text_cell, hidden, ss_show_of<kind_system>, kwt_show_name),
    run(ss_text_disk, none, ss_show_of<kind_disk>, kwt_show_name),
    run(ss_text_disk_event, hidden | full_word, ss_show_of<kind_disk_event>, kwt_show_name),
    run(ss_text_disk_group, none, ss_show_of<kind_disk_group>, kwt_show_name),
    run(ss_text_dr_group, none, ss_show_of<kind_dr_group>, dr_show_dr_group_name),
    run(ss_text_folder, none, ss_show_of<kind_folder>, kwt_show_name),
    run(ss_text_group, hidden, ss_show_of<kind_disk_group>, kwt_show_name),
    run(ss_text_host, none, ss_show_of<kind_host>, kwt_show_name),
    run(ss_text_lun, none, ss_show_of<kind_lun>, kwt_show_name),
    run(ss_text_management_event, hidden | full_word, ss_show_of<kind_management_event>, nullptr),
    run(ss_text_manager, none, ss_show_manager_dispatch, kwt_show_name),
    run(ss_text_monitor, none, ss_show_of<kind_monitor>, kwt_show_name),
    run(ss_text_options, none, ss_option_display_dispatch, nullptr),
    run(ss_text_power, none, ss_show_of<kind_power>, kwt_show_name),
    run(ss_text_storage, hidden, ss_show_of<kind_vdisk>, kwt_show_name),
    run(ss_text_system, none, ss_show_of<kind_system>, kwt_show_name),
    run(ss_text_time, hidden | full_word, ss_show_time_dispatch, nullptr),
    run(ss_text_vdisk, none, ss_show_of<kind_vdisk>, kwt_show_name),
    run(ss_text_world_wide_name, last, ss_show_of<kind_world_wide_name>, nullptr),
};

// A name that a keyword here abbreviates is taken as that keyword.
const _kw_desc kwt_show_name[] = {
    kw(ss_text_full, none, ss_show_full, nullptr),
    kw(ss_text_nofull, none, ss_show_nofull, nullptr),
    kw(ss_desc_show_name, free_text | last, ss_object_name, nullptr),
};

// Same layout as kwt_show_name (FULL and NOFULL checked before the free-text name), used only by
// SHOW DR_GROUP with its own description.
const _kw_desc dr_show_dr_group_name[] = {
    kw(ss_text_full, none, ss_show_full, nullptr),
    kw(ss_text_nofull, none, ss_show_nofull, nullptr),
    kw(ss_desc_dr_group_name, free_text | last, ss_object_name, nullptr),
};
