// Object kinds: the display names used in messages and the element type
// names the server knows them by, indexed by kind number.
#pragma once

#include <iterator>

#include "corvane_object_info.h"  // the kind numbers

// Both tables have a row per kind, then an empty string.
inline constexpr const char* objects[] = {
    "All",          "Systems",           "Disks",          "Folders",
    "Hosts",        "Monitors",          "Vdisks",         "LUNs",
    "Disk_Groups",  "Disk_Events",       "Monitor_Events", "Management_Events",
    "System_Events", "Termination_Events", "World_Wide_Names", "Power",
    "DR_Groups",    "",
};

inline constexpr const char* fenn_objects[] = {
    "All",          "Element",           "Disk",           "Folder",
    "StorageClient", "Monitor",          "Storage",        "PresentedUnit",
    "DiskGroup",    "DiskEvents",        "Monitor",        "ManagementEvents",
    "SystemEvents", "TerminationEvents", "WorldWideNames", "Power",
    "drmgroup",     "",
};

// A kind added to the enumeration without its two names, or a name without
// its kind, does not compile: each table holds exactly one row per kind and
// its closing empty string.
static_assert(std::size(objects) == kind_count + 1);
static_assert(std::size(fenn_objects) == kind_count + 1);
