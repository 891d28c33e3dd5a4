/*
 * Computes disk-group space from model properties: a virtual disk's raw size from its requested
 * capacity and redundancy, and a group's free space as its total less the used figure kept in the
 * system's facts.
 */
#include "sim_capacity.h"

#include "sim_changes.h"
#include "sim_facts.h"

namespace talosim {

unsigned long raw_gigabytes(unsigned long size, std::string_view redundancy) {
    if (redundancy == "VRAID1") return size * 2;
    // Integer ceiling of size times five fourths: 10 GB gives 53 / 4 = 13.
    if (redundancy == "VRAID5") return (size * 5 + 3) / 4;
    return size;
}

unsigned long raw_gigabytes(const Object& vdisk) {
    if (vdisk.prop("Snapshot_Type") == "Demand allocated") return 0;
    return raw_gigabytes(leading_number(vdisk.prop("Capacity_Req")), vdisk.prop("Redundancy"));
}

unsigned long used_gigabytes(const System& sys, std::string_view group_name) {
    const auto& used = facts_of(sys).used;
    auto it = used.find(group_name);
    return it == used.end() ? 0 : it->second;
}

unsigned long free_gigabytes(const System& sys, const Object& group) {
    unsigned long total = leading_number(group.prop("Total_capacity"));
    unsigned long used = used_gigabytes(sys, group.name);
    return used >= total ? 0 : total - used;
}

}  // namespace talosim
