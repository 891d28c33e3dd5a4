#include "corvane_kinds.h"

const char* const objects[] = {
    "All",          "Systems",           "Disks",          "Folders",
    "Hosts",        "Monitors",          "Vdisks",         "LUNs",
    "Disk_Groups",  "Disk_Events",       "Monitor_Events", "Management_Events",
    "System_Events", "Termination_Events", "World_Wide_Names", "Power",
    "DR_Groups",    "",
};

const char* const fenn_objects[] = {
    "All",          "Element",           "Disk",           "Folder",
    "StorageClient", "Monitor",          "Storage",        "PresentedUnit",
    "DiskGroup",    "DiskEvents",        "Monitor",        "ManagementEvents",
    "SystemEvents", "TerminationEvents", "WorldWideNames", "Power",
    "drmgroup",     "",
};

// A kind added to the enumeration without its two names, or a name without
// its kind, does not compile: each table holds exactly one row per kind and
// its closing empty string (the header's sizes say so too).
static_assert(sizeof objects / sizeof objects[0] == kind_count + 1);
static_assert(sizeof fenn_objects / sizeof fenn_objects[0] == kind_count + 1);
