// The command language: the tree of keyword tables from the root table
// Corvane_kwt down, walked by ss_parse. Every command is a path through it.
#pragma once

#include "corvane_parse.h"

// The root table.
extern const _kw_desc Corvane_kwt[];

// ADD (corvane_kwt_add.cpp).
extern const _kw_desc kwt_add[];
// Every table ADD reaches after its first keyword is declared here, which lets kwt_add name
// kwt_add_cell_name and the rest before their definitions appear further down corvane_kwt_add.cpp.
// A namespace-scope const object has internal linkage unless an extern declaration of it is seen
// first. Because the defining file includes this header, each table gets external linkage; a table
// left out here would not be visible to other files.
extern const _kw_desc kwt_add_cell_name[];
extern const _kw_desc kwt_add_cell_options[];
extern const _kw_desc kwt_add_cell_diskgroup_disktype_options[];
extern const _kw_desc kwt_add_cell_spare_options[];
// COPY and SNAPSHOT each get their own redundancy, source-name and WWN tables, even where the rows
// match kwt_add_storage_redundancy, because every value row's next pointer leads back to the
// option table of its own command.
extern const _kw_desc kwt_clone[];
extern const _kw_desc kwt_clone_storage[];
extern const _kw_desc kwt_add_clone_group[];
extern const _kw_desc kwt_add_storage_redundancy_clone[];
extern const _kw_desc kwt_clone_storage_name[];
extern const _kw_desc kwt_add_clone_fixed_wwn[];
extern const _kw_desc kwt_add_group_name[];
extern const _kw_desc kwt_add_group_options[];
extern const _kw_desc kwt_add_group_disktype_options[];
extern const _kw_desc kwt_add_group_spare_options[];
// The dr_ tables below belong to ADD DR_GROUP. dr_access is its ACCESSMODE value table, and its
// rows return to dr_add_dr_group_options; SET DR_GROUP uses dr_set_access instead.
extern const _kw_desc dr_add_dr_group_name[];
extern const _kw_desc dr_add_dr_group_options[];
extern const _kw_desc dr_access[];
extern const _kw_desc dr_add_remote_disk_group[];
extern const _kw_desc dr_add_destination_cont_name[];
extern const _kw_desc dr_add_remote_disk_name[];
extern const _kw_desc dr_add_destination_vdisk_name[];
extern const _kw_desc dr_operation_options[];
extern const _kw_desc kwt_add_folder_name[];
extern const _kw_desc kwt_add_folder_comment[];
extern const _kw_desc kwt_add_host_name[];
extern const _kw_desc kwt_add_host_options[];
extern const _kw_desc kwt_add_host_ip_num[];
extern const _kw_desc kwt_add_os[];
extern const _kw_desc kwt_add_custom_number[];
extern const _kw_desc kwt_add_host_wwn_num[];
extern const _kw_desc kwt_add_unit_name[];
extern const _kw_desc kwt_add_unit_keywords[];
extern const _kw_desc kwt_add_unit_host_name[];
extern const _kw_desc kwt_add_unit_storage_name[];
extern const _kw_desc kwt_snapshot[];
extern const _kw_desc kwt_snap_storage_switches[];
extern const _kw_desc kwt_snap_allocation_policy[];
extern const _kw_desc kwt_add_storage_redundancy_snapshot[];
extern const _kw_desc kwt_snap_storage_name[];
extern const _kw_desc kwt_add_snap_fixed_wwn[];
extern const _kw_desc kwt_add_storage_name[];
extern const _kw_desc kwt_add_storage_options[];
extern const _kw_desc kwt_add_storage_group[];
extern const _kw_desc kwt_add_preferred_path[];
extern const _kw_desc kwt_add_storage_redundancy[];
extern const _kw_desc kwt_add_storage_fixed_wwn[];

// CAPTURE.
extern const _kw_desc kwt_capture[];
// Like every table here, these are declared without a bound, so a file that sees only this header
// cannot take their size with sizeof. In each table defined in the ADD and SET files, the final
// row is the one flagged last.
extern const _kw_desc kwt_capture_filename[];
extern const _kw_desc kwt_capture_validate_filename[];

// DEBUG.
extern const _kw_desc kwt_debug[];
extern const _kw_desc kwt_debug_fenn_flags[];

// DELETE.
extern const _kw_desc kwt_delete[];
extern const _kw_desc kwt_del_cell_name[];
extern const _kw_desc kwt_del_group_name[];
extern const _kw_desc dr_delete_dr_group_name[];
extern const _kw_desc kwt_del_folder_name[];
extern const _kw_desc kwt_del_host_name[];
extern const _kw_desc kwt_del_unit_number[];
extern const _kw_desc kwt_del_storage_name[];
extern const _kw_desc kwt_del_storage_name_options[];

// EXERCISE_DISK.
extern const _kw_desc kwt_exercisedisk[];
extern const _kw_desc kwt_exercisedisk_start[];

// FILE.
extern const _kw_desc kwt_file[];

// REGRESSION.
extern const _kw_desc kwt_regression[];
extern const _kw_desc kwt_regression_create_file[];
extern const _kw_desc kwt_regression_test_file[];

// RESTART and SHUTDOWN.
extern const _kw_desc kwt_shutdown_restart[];
extern const _kw_desc kwt_set_power_options[];

// SELECT.
extern const _kw_desc kwt_select[];
extern const _kw_desc kwt_select_cell[];
extern const _kw_desc kwt_select_manager[];
extern const _kw_desc kwt_select_manager_options[];
extern const _kw_desc kwt_select_manager_password[];
extern const _kw_desc kwt_select_manager_username[];

// SET (corvane_kwt_set.cpp).
extern const _kw_desc kwt_set[];
// Every NAME= row in SET leads to kwt_set_newname_text except the one in SET DR_GROUP, which leads
// to dr_set_dr_group_newname and its own rename routine.
extern const _kw_desc kwt_set_cell_name[];
extern const _kw_desc kwt_set_cell[];
extern const _kw_desc kwt_set_newname_text[];
extern const _kw_desc kwt_set_name[];
extern const _kw_desc kwt_set_newname[];
extern const _kw_desc kwt_set_group_name[];
extern const _kw_desc kwt_set_group_options[];
extern const _kw_desc kwt_set_group_delete_disk[];
extern const _kw_desc kwt_set_group_spare_options[];
extern const _kw_desc dr_set_dr_group_name[];
extern const _kw_desc dr_set_dr_group_options[];
extern const _kw_desc dr_set_access[];
extern const _kw_desc dr_storage_name[];
// Defined in corvane_kwt_set.cpp despite its add_ prefix: it holds the DESTINATION_DISK_GROUP and
// DESTINATION_VDISK_NAME options that follow the vdisk name after ADD_VDISK in SET DR_GROUP.
extern const _kw_desc dr_add_storage_options[];
extern const _kw_desc dr_set_remote_disk_group[];
extern const _kw_desc dr_set_remote_disk_name[];
// Shared by DELETE_VDISK and DETACH_VDISK in SET DR_GROUP. Which operation applies is chosen by
// the action each of those keywords runs, not by this table.
extern const _kw_desc dr_storage_delete_name[];
extern const _kw_desc dr_set_dr_group_newname[];
extern const _kw_desc dr_set_operation_options[];
extern const _kw_desc kwt_set_host_name[];
extern const _kw_desc kwt_set_host[];
extern const _kw_desc kwt_set_host_wwn[];
extern const _kw_desc kwt_set_host_ip_num[];
extern const _kw_desc kwt_set_os[];
extern const _kw_desc kwt_set_custom_number[];
extern const _kw_desc kwt_set_options[];
extern const _kw_desc kwt_set_error_options[];
extern const _kw_desc kwt_set_storage_name[];
extern const _kw_desc kwt_set_storage_options[];
extern const _kw_desc kwt_set_preferred_path[];
extern const _kw_desc kwt_set_storage_fixed_wwn[];

// SHOW.
extern const _kw_desc kwt_show[];
extern const _kw_desc kwt_show_name[];
extern const _kw_desc dr_show_dr_group_name[];
