// The ADD command: ADD SYSTEM, COPY, DISK_GROUP, DR_GROUP, FOLDER, HOST, LUN,
// SNAPSHOT and VDISK, each with its name and option tables.
#include "corvane_cell.h"
#include "corvane_drm.h"
#include "corvane_folder.h"
#include "corvane_generic.h"
#include "corvane_group.h"
#include "corvane_host.h"
#include "corvane_kinds.h"
#include "corvane_kwt.h"
#include "corvane_kwt_form.h"
#include "corvane_kwt_text.h"
#include "corvane_folder_names.h"
#include "corvane_names.h"
#include "corvane_storage.h"
#include "corvane_unit.h"

using namespace kwt_form;

// Root of ADD. The run rows (SYSTEM, DISK_GROUP, FOLDER, LUN, SNAPSHOT and hidden CELL and GROUP)
// only choose a dispatch routine and call nothing while the line is parsed. The kw rows (COPY,
// DR_GROUP, HOST, VDISK and hidden STORAGE) instead run a *_defaults action as soon as the keyword
// matches and leave the dispatch field null. Each hidden row is an alias with the same routine and
// next table as a listed one: CELL for SYSTEM, GROUP for DISK_GROUP and STORAGE for VDISK.
const _kw_desc kwt_add[] = {
    run(ss_text_cell, hidden, ss_add_cell_dispatch, kwt_add_cell_name),
    kw(ss_text_copy, none, ss_add_clone_defaults, kwt_clone),
    run(ss_text_disk_group, none, ss_add_group_dispatch, kwt_add_group_name),
    kw(ss_text_dr_group, none, ss_add_dr_group_defaults, dr_add_dr_group_name),
    run(ss_text_folder, none, ss_add_folder_dispatch, kwt_add_folder_name),
    run(ss_text_group, hidden, ss_add_group_dispatch, kwt_add_group_name),
    kw(ss_text_host, none, ss_add_host_defaults, kwt_add_host_name),
    run(ss_text_lun, none, ss_add_unit_dispatch, kwt_add_unit_name),
    run(ss_text_snapshot, none, ss_snapshot_storage_dispatch, kwt_snapshot),
    kw(ss_text_storage, hidden, ss_add_storage_defaults, kwt_add_storage_name),
    run(ss_text_system, none, ss_add_cell_dispatch, kwt_add_cell_name),
    kw(ss_text_vdisk, last, ss_add_storage_defaults, kwt_add_storage_name),
};

// ADD SYSTEM

const _kw_desc kwt_add_cell_name[] = {
    kw(ss_desc_cell_name, free_text | last, ss_add_cell_name, kwt_add_cell_options),
};

// Every row leads back to this table, directly or through a value table, so options may repeat and
// come in any order. For ADD SYSTEM s1 COMMENT="x" SPARE_POLICY=DOUBLE DEVICE_COUNT=8, the walk
// runs ss_add_cell_name for s1 and then ss_comment. It then moves to kwt_add_cell_spare_options,
// where DOUBLE runs ss_add_cell_SparePolicy_double and returns here, and finally
// ss_add_cell_DeviceCount runs. DISKGROUP_DISKTYPE and SPARE_POLICY have no action of their own;
// only the value chosen next calls a routine.
const _kw_desc kwt_add_cell_options[] = {
    kw(ss_text_comment, assign | string, ss_comment, kwt_add_cell_options),
    kw(ss_text_console_lun_id, assign | decimal, ss_raven_id, kwt_add_cell_options),
    kw(ss_text_device_count, assign | decimal, ss_add_cell_DeviceCount, kwt_add_cell_options),
    kw(ss_text_diskgroup_disktype, assign, nullptr, kwt_add_cell_diskgroup_disktype_options),
    kw(ss_text_spare_policy, assign | last, nullptr, kwt_add_cell_spare_options),
};

// Values of DISKGROUP_DISKTYPE for ADD SYSTEM. These call the cell routines, while
// kwt_add_group_disktype_options calls ss_add_group_disktype_* for the same words.
const _kw_desc kwt_add_cell_diskgroup_disktype_options[] = {
    kw(ss_text_nearonline, none, ss_add_cell_disktype_nearonline, kwt_add_cell_options),
    kw(ss_text_online, last, ss_add_cell_disktype_online, kwt_add_cell_options),
};

// The same three spare-policy routines are called from ADD DISK_GROUP and SET DISK_GROUP. This
// table exists separately so that each next pointer returns to kwt_add_cell_options.
const _kw_desc kwt_add_cell_spare_options[] = {
    kw(ss_text_double, none, ss_add_cell_SparePolicy_double, kwt_add_cell_options),
    kw(ss_text_none, none, ss_add_cell_SparePolicy_none, kwt_add_cell_options),
    kw(ss_text_single, last, ss_add_cell_SparePolicy_single, kwt_add_cell_options),
};

// ADD COPY

const _kw_desc kwt_clone[] = {
    kw(ss_desc_copy_name, free_text | last, ss_add_copy_name_and_folder, kwt_clone_storage),
};

// Options after the copy's name. DISK_GROUP and hidden GROUP share kwt_add_clone_group. VDISK and
// hidden STORAGE share kwt_clone_storage_name, which records the vdisk being copied through
// ss_copy_source_name rather than naming a new one. WAIT_FOR_COMPLETION and its NO form take no
// value and stay in this table.
const _kw_desc kwt_clone_storage[] = {
    kw(ss_text_disk_group, assign, nullptr, kwt_add_clone_group),
    kw(ss_text_group, assign | hidden, nullptr, kwt_add_clone_group),
    kw(ss_text_os_unit_id, assign | decimal, ss_raven_id, kwt_clone_storage),
    kw(ss_text_redundancy, assign, nullptr, kwt_add_storage_redundancy_clone),
    kw(ss_text_storage, assign | hidden, nullptr, kwt_clone_storage_name),
    kw(ss_text_vdisk, assign, nullptr, kwt_clone_storage_name),
    kw(ss_text_wait_for_completion, none, ss_add_storage_wait_for_completion, kwt_clone_storage),
    kw(ss_text_nowait_for_completion, none, ss_add_storage_nowait_for_completion, kwt_clone_storage),
    kw(ss_text_world_wide_lun_name, assign | last, nullptr, kwt_add_clone_fixed_wwn),
};

// The group name goes to ss_add_storage_group, the same routine ADD VDISK uses, and then options
// continue.
const _kw_desc kwt_add_clone_group[] = {
    kw(ss_desc_group_name, free_text | last, ss_add_storage_group, kwt_clone_storage),
};

// The rows match kwt_add_storage_redundancy and kwt_add_storage_redundancy_snapshot; only the next
// pointer differs. Reusing another table would send the rest of an ADD COPY line into VDISK or
// SNAPSHOT options.
const _kw_desc kwt_add_storage_redundancy_clone[] = {
    kw(ss_text_vraid0, none, ss_storage_raid0, kwt_clone_storage),
    kw(ss_text_vraid1, none, ss_storage_raid1, kwt_clone_storage),
    kw(ss_text_vraid5, last, ss_storage_raid5, kwt_clone_storage),
};

// Takes the source vdisk for COPY; SNAPSHOT has its own copy of this row in kwt_snap_storage_name.
const _kw_desc kwt_clone_storage_name[] = {
    kw(ss_desc_vdisk_name, free_text | last, ss_copy_source_name, kwt_clone_storage),
};

const _kw_desc kwt_add_clone_fixed_wwn[] = {
    kw(ss_desc_wwn, free_text | last, ss_fixed_wwn, kwt_clone_storage),
};

// ADD DISK_GROUP

const _kw_desc kwt_add_group_name[] = {
    kw(ss_desc_group_name, free_text | last, ss_add_object_name_and_folder, kwt_add_group_options),
};

// Same looping shape as kwt_add_cell_options, with OCCUPANCY_ALARM in place of CONSOLE_LUN_ID.
// DEVICE_COUNT calls the cell routine ss_add_cell_DeviceCount here too.
const _kw_desc kwt_add_group_options[] = {
    kw(ss_text_comment, assign | string, ss_comment, kwt_add_group_options),
    kw(ss_text_device_count, assign | decimal, ss_add_cell_DeviceCount, kwt_add_group_options),
    kw(ss_text_occupancy_alarm, assign | decimal, ss_group_occupancy_alarm, kwt_add_group_options),
    kw(ss_text_diskgroup_disktype, assign, nullptr, kwt_add_group_disktype_options),
    kw(ss_text_spare_policy, assign | last, nullptr, kwt_add_group_spare_options),
};

const _kw_desc kwt_add_group_disktype_options[] = {
    kw(ss_text_nearonline, none, ss_add_group_disktype_nearonline, kwt_add_group_options),
    kw(ss_text_online, last, ss_add_group_disktype_online, kwt_add_group_options),
};

// Shares the cell spare-policy routines, but is kept apart from kwt_add_cell_spare_options so that
// each value returns to kwt_add_group_options.
const _kw_desc kwt_add_group_spare_options[] = {
    kw(ss_text_double, none, ss_add_cell_SparePolicy_double, kwt_add_group_options),
    kw(ss_text_none, none, ss_add_cell_SparePolicy_none, kwt_add_group_options),
    kw(ss_text_single, last, ss_add_cell_SparePolicy_single, kwt_add_group_options),
};

// ADD DR_GROUP

const _kw_desc dr_add_dr_group_name[] = {
    kw(ss_desc_dr_group_name, free_text | last, ss_add_object_name_and_folder_V3, dr_add_dr_group_options),
};

// Every row returns here, directly or after one value, so DR_GROUP options repeat in any order.
// COMMENT calls ss_drcomment_V3 rather than ss_comment. The four name rows each feed a different
// routine: DESTINATION_DISK_GROUP goes to ss_add_disk_group_name_V3, DESTINATION_SYSTEM to
// ss_add_destination_name_and_folder_V3, DESTINATION_VDISK_NAME to ss_add_remote_disk_name and
// VDISK to ss_add_vdisk_name_and_folder_V3.
const _kw_desc dr_add_dr_group_options[] = {
    kw(ss_text_accessmode, assign, nullptr, dr_access),
    kw(ss_text_comment, assign | string, ss_drcomment_V3, dr_add_dr_group_options),
    kw(ss_text_destination_disk_group, assign, nullptr, dr_add_remote_disk_group),
    kw(ss_text_destination_system, assign, nullptr, dr_add_destination_cont_name),
    kw(ss_text_destination_vdisk_name, assign, nullptr, dr_add_remote_disk_name),
    kw(ss_text_vdisk, assign, nullptr, dr_add_destination_vdisk_name),
    kw(ss_text_writemode, assign | last, nullptr, dr_operation_options),
};

// ACCESSMODE values for ADD. Unlike dr_set_access, each returns to dr_add_dr_group_options so that
// more options may follow.
const _kw_desc dr_access[] = {
    kw(ss_text_readonly, none, ss_set_dr_group_access_read_only, dr_add_dr_group_options),
    kw(ss_text_disable, last, ss_set_dr_group_noaccess, dr_add_dr_group_options),
};

const _kw_desc dr_add_remote_disk_group[] = {
    kw(ss_desc_vdisk_name, free_text | last, ss_add_disk_group_name_V3, dr_add_dr_group_options),
};

const _kw_desc dr_add_destination_cont_name[] = {
    kw(ss_desc_destination_name, free_text | last, ss_add_destination_name_and_folder_V3, dr_add_dr_group_options),
};

const _kw_desc dr_add_remote_disk_name[] = {
    kw(ss_desc_vdisk_name, free_text | last, ss_add_remote_disk_name, dr_add_dr_group_options),
};

const _kw_desc dr_add_destination_vdisk_name[] = {
    kw(ss_desc_vdisk_name, free_text | last, ss_add_vdisk_name_and_folder_V3, dr_add_dr_group_options),
};

// WRITEMODE values. ADD uses the same two routines as SET DR_GROUP but returns to the option table
// afterwards.
const _kw_desc dr_operation_options[] = {
    kw(ss_text_asynchronous, none, ss_add_operation_async, dr_add_dr_group_options),
    kw(ss_text_synchronous, last, ss_add_operation_sync, dr_add_dr_group_options),
};

// ADD FOLDER

const _kw_desc kwt_add_folder_name[] = {
    kw(ss_desc_folder_name, free_text | last, ss_add_object_name_and_folder, kwt_add_folder_comment),
};

// The only table after a folder's name holds a single COMMENT row with no next table, unlike the
// looping option tables of the other ADD commands.
const _kw_desc kwt_add_folder_comment[] = {
    kw(ss_text_comment, assign | string | last, ss_comment, nullptr),
};

// ADD HOST

const _kw_desc kwt_add_host_name[] = {
    kw(ss_desc_host_name, free_text | last, ss_add_object_name_and_folder, kwt_add_host_options),
};

// Host options loop. IP, OPERATING_SYSTEM and WORLD_WIDE_NAME carry no action; each hands its
// value to a following table that calls the routine and comes back here.
const _kw_desc kwt_add_host_options[] = {
    kw(ss_text_comment, assign | string, ss_comment, kwt_add_host_options),
    kw(ss_text_ip, assign, nullptr, kwt_add_host_ip_num),
    kw(ss_text_operating_system, assign, nullptr, kwt_add_os),
    kw(ss_text_world_wide_name, assign | last, nullptr, kwt_add_host_wwn_num),
};

const _kw_desc kwt_add_host_ip_num[] = {
    kw(ss_desc_ip_address, free_text | last, ss_add_ip_addr, kwt_add_host_options),
};

// OPERATING_SYSTEM values. CUSTOM is itself an assign keyword leading to kwt_add_custom_number, so
// OPERATING_SYSTEM=CUSTOM=m passes m to ss_host_os_custom. Every other value is a bare word that
// calls its own ss_host_os_* routine.
const _kw_desc kwt_add_os[] = {
    kw(ss_text_custom, assign, nullptr, kwt_add_custom_number),
    kw(ss_text_korux, none, ss_host_os_korux, kwt_add_host_options),
    kw(ss_text_ibmaix, none, ss_host_os_ibmaix, kwt_add_host_options),
    kw(ss_text_raven_os, none, ss_host_os_raven, kwt_add_host_options),
    kw(ss_text_solaris, none, ss_host_os_sun_unix, kwt_add_host_options),
    kw(ss_text_qanto, none, ss_host_os_qanto_unix, kwt_add_host_options),
    kw(ss_text_unknown, none, ss_host_os_unknown, kwt_add_host_options),
    kw(ss_text_windows, last, ss_host_os_winnt, kwt_add_host_options),
};

const _kw_desc kwt_add_custom_number[] = {
    kw(ss_desc_host_mask, free_text | last, ss_host_os_custom, kwt_add_host_options),
};

// Each WORLD_WIDE_NAME goes to ss_host_wwn and returns to the host options, so a host line can
// give several.
const _kw_desc kwt_add_host_wwn_num[] = {
    kw(ss_desc_wwn, free_text | last, ss_host_wwn, kwt_add_host_options),
};

// ADD LUN

const _kw_desc kwt_add_unit_name[] = {
    kw(ss_desc_lun, free_decimal | last, ss_add_unit_number, kwt_add_unit_keywords),
};

// After the LUN number, a free_decimal token passed to ss_add_unit_number, come HOST and VDISK (or
// hidden STORAGE). They may appear in any order, and each returns here.
const _kw_desc kwt_add_unit_keywords[] = {
    kw(ss_text_host, assign, nullptr, kwt_add_unit_host_name),
    kw(ss_text_storage, assign | hidden, nullptr, kwt_add_unit_storage_name),
    kw(ss_text_vdisk, assign | last, nullptr, kwt_add_unit_storage_name),
};

const _kw_desc kwt_add_unit_host_name[] = {
    kw(ss_desc_host_name, free_text | last, ss_add_unit_host_name, kwt_add_unit_keywords),
};

const _kw_desc kwt_add_unit_storage_name[] = {
    kw(ss_desc_vdisk_name, free_text | last, ss_add_unit_storage_name, kwt_add_unit_keywords),
};

// ADD SNAPSHOT

const _kw_desc kwt_snapshot[] = {
    kw(ss_desc_snapshot_name, free_text | last, ss_add_copy_name_and_folder, kwt_snap_storage_switches),
};

// Like kwt_clone_storage, but with ALLOCATION_POLICY and without DISK_GROUP and the
// WAIT_FOR_COMPLETION pair. Every value table below returns here.
const _kw_desc kwt_snap_storage_switches[] = {
    kw(ss_text_allocation_policy, assign, nullptr, kwt_snap_allocation_policy),
    kw(ss_text_os_unit_id, assign | decimal, ss_raven_id, kwt_snap_storage_switches),
    kw(ss_text_redundancy, assign, nullptr, kwt_add_storage_redundancy_snapshot),
    kw(ss_text_storage, assign | hidden, nullptr, kwt_snap_storage_name),
    kw(ss_text_vdisk, assign, nullptr, kwt_snap_storage_name),
    kw(ss_text_world_wide_lun_name, assign | last, nullptr, kwt_add_snap_fixed_wwn),
};

const _kw_desc kwt_snap_allocation_policy[] = {
    kw(ss_text_demand, none, ss_storage_demand_allocated, kwt_snap_storage_switches),
    kw(ss_text_fully, last, ss_storage_fully_allocated, kwt_snap_storage_switches),
};

// Same rows as the COPY and VDISK redundancy tables; only the return to kwt_snap_storage_switches
// differs.
const _kw_desc kwt_add_storage_redundancy_snapshot[] = {
    kw(ss_text_vraid0, none, ss_storage_raid0, kwt_snap_storage_switches),
    kw(ss_text_vraid1, none, ss_storage_raid1, kwt_snap_storage_switches),
    kw(ss_text_vraid5, last, ss_storage_raid5, kwt_snap_storage_switches),
};

const _kw_desc kwt_snap_storage_name[] = {
    kw(ss_desc_vdisk_name, free_text | last, ss_copy_source_name, kwt_snap_storage_switches),
};

const _kw_desc kwt_add_snap_fixed_wwn[] = {
    kw(ss_desc_wwn, free_text | last, ss_fixed_wwn, kwt_snap_storage_switches),
};

// ADD VDISK

const _kw_desc kwt_add_storage_name[] = {
    kw(ss_desc_vdisk_name, free_text | last, ss_add_object_name_and_folder, kwt_add_storage_options),
};

// Most settings come as a pair of bare keywords, such as READ_CACHE and NOREAD_CACHE; each calls
// its own routine and stays in this table. SIZE takes a decimal for ss_add_storage_gb. DISK_GROUP,
// PREFERRED_PATH, REDUNDANCY and WORLD_WIDE_LUN_NAME go to value tables that return here.
const _kw_desc kwt_add_storage_options[] = {
    kw(ss_text_comment, assign | string, ss_comment, kwt_add_storage_options),
    kw(ss_text_disk_group, assign, nullptr, kwt_add_storage_group),
    kw(ss_text_group, assign | hidden, nullptr, kwt_add_storage_group),
    kw(ss_text_mirrored_writeback, none, ss_storage_mirrored_wb, kwt_add_storage_options),
    kw(ss_text_nomirrored_writeback, none, ss_storage_nomirrored_wb, kwt_add_storage_options),
    kw(ss_text_os_unit_id, assign | decimal, ss_raven_id, kwt_add_storage_options),
    kw(ss_text_preferred_path, assign, nullptr, kwt_add_preferred_path),
    kw(ss_text_nopreferred_path, none, ss_nopreferred_path, kwt_add_storage_options),
    kw(ss_text_read_cache, none, ss_storage_read_cache, kwt_add_storage_options),
    kw(ss_text_noread_cache, none, ss_storage_noread_cache, kwt_add_storage_options),
    kw(ss_text_redundancy, assign, nullptr, kwt_add_storage_redundancy),
    kw(ss_text_size, assign | decimal, ss_add_storage_gb, kwt_add_storage_options),
    kw(ss_text_wait_for_completion, none, ss_add_storage_wait_for_completion, kwt_add_storage_options),
    kw(ss_text_nowait_for_completion, none, ss_add_storage_nowait_for_completion, kwt_add_storage_options),
    kw(ss_text_world_wide_lun_name, assign, nullptr, kwt_add_storage_fixed_wwn),
    kw(ss_text_write_protect, none, ss_storage_write_protect, kwt_add_storage_options),
    kw(ss_text_nowrite_protect, last, ss_storage_nowrite_protect, kwt_add_storage_options),
};

const _kw_desc kwt_add_storage_group[] = {
    kw(ss_desc_group_name, free_text | last, ss_add_storage_group, kwt_add_storage_options),
};

// Four PREFERRED_PATH values, each calling its own routine. SET VDISK has a matching table whose
// rows have no next table.
const _kw_desc kwt_add_preferred_path[] = {
    kw(ss_text_path_a_failover, none, ss_preferred_path_a_fail, kwt_add_storage_options),
    kw(ss_text_path_a_both, none, ss_preferred_path_a_both, kwt_add_storage_options),
    kw(ss_text_path_b_failover, none, ss_preferred_path_b_fail, kwt_add_storage_options),
    kw(ss_text_path_b_both, last, ss_preferred_path_b_both, kwt_add_storage_options),
};

const _kw_desc kwt_add_storage_redundancy[] = {
    kw(ss_text_vraid0, none, ss_storage_raid0, kwt_add_storage_options),
    kw(ss_text_vraid1, none, ss_storage_raid1, kwt_add_storage_options),
    kw(ss_text_vraid5, last, ss_storage_raid5, kwt_add_storage_options),
};

const _kw_desc kwt_add_storage_fixed_wwn[] = {
    kw(ss_desc_wwn, free_text | last, ss_fixed_wwn, kwt_add_storage_options),
};
