// Change handlers for storage systems: ADD SYSTEM initializes an
// uninitialized system, SET SYSTEM renames or comments it, DELETE SYSTEM
// returns it to the uninitialized state.
#include <cstdio>
#include <cstdlib>

#include "sim_engine.h"
#include "sim_reply.h"

namespace talosim {

namespace {

// The name DELETE SYSTEM gives back to a system it uninitializes.
constexpr std::string_view uninitialized_name = "Uninitialized Storage System";
// The fewest disks ADD SYSTEM accepts for the default disk group, whatever DeviceCount asks.
constexpr unsigned min_device_count = 8;

// Accepts 1 to 10 decimal digits with no sign or blank, and leading zeros are allowed. For
// example, with max 32767, "0032767" passes and "32768" fails. `out` is written even when the
// check then fails.
bool parse_number(const std::string& text, unsigned long max, unsigned long& out) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::strtoul(text.c_str(), nullptr, 10);
    return out <= max;
}

// Checks Name, RavenID and comments without changing anything, so ADD and SET can reject a request
// before apply_common touches the system. A Name equal to this system's own name is allowed,
// because only a different system with that name is a clash.
Outcome check_common(Model& model, const Request& req, System& sys) {
    if (req.has("Name")) {
        const std::string& name = req.get("Name");
        if (std::string complaint = check_object_name(name); !complaint.empty())
            return Outcome::fail(complaint, msgnum::invalid_parameter);
        System* other = model.find_system_by_name(name);
        if (other != nullptr && other != &sys)
            return Outcome::fail("A storage system named " + name + " already exists", msgnum::name_in_use);
    }
    // `n` serves only the range check. apply_common stores the RavenID text as sent, so "007" is
    // kept as "007".
    unsigned long n = 0;
    if (req.has("RavenID") && !parse_number(req.get("RavenID"), 32767, n))
        return Outcome::fail("Console LUN ID must be 0 to 32767", msgnum::invalid_parameter);
    if (req.has("comments") && req.get("comments").size() > 128)
        return Outcome::fail("Comment too long, limit 128 characters", msgnum::invalid_parameter);
    return Outcome::done();
}

// Call only after check_common has passed, because nothing here validates.
void apply_common(const Request& req, System& sys) {
    if (req.has("Name")) sys.self.name = req.get("Name");
    if (req.has("RavenID")) sys.self.set_prop("Console_LUN_ID", req.get("RavenID"));
    if (req.has("comments")) sys.self.set_prop("Comments", req.get("comments"));
}

// Keeps the last backslash and everything after it, and puts `group` in front. For example, group
// "\B" and name "\A\Disk 3" give "\B\Disk 3". A name with no backslash is appended whole, with no
// separator.
std::string disk_name(std::string_view group, std::string_view old_name) {
    size_t slash = old_name.rfind('\\');
    return std::string(group) + std::string(old_name.substr(slash == std::string_view::npos ? 0 : slash));
}

// Ignores the engine's System pointer and finds the system by the request's ID. Every check comes
// before the first change, so a rejected request leaves the system as it was.
Outcome create_system(Model& model, const Request& req, System*) {
    System* sys = model.find_system(req.get("ID"));
    if (sys == nullptr) return Outcome::fail("Storage system " + req.get("ID") + " does not exist", msgnum::not_found);
    if (sys->initialized) return Outcome::fail("Storage system is already initialized", msgnum::invalid_parameter);
    if (!req.has("Name")) return Outcome::fail("A name is required to initialize a storage system", msgnum::invalid_parameter);
    if (Outcome common = check_common(model, req, *sys); !common.ok) return common;

    // With no scdisktype, only Online disks are counted and grouped.
    std::string disktype = req.has("scdisktype") ? req.get("scdisktype") : "Online";
    if (disktype != "Online" && disktype != "Near-Online")
        return Outcome::fail("Disk type must be Online or Near-Online", msgnum::invalid_parameter);
    // The default disk group is made of ungrouped disks of its type, as any
    // disk group. Indices, not pointers: adding the standard objects below
    // grows the vector.
    std::vector<size_t> free_disks;
    for (size_t i = 0; i < sys->objects.size(); ++i) {
        const Object& o = sys->objects[i];
        if (o.type == type::disk && o.prop("Disk_Group") == ungrouped && o.prop("Disk_Type") == disktype)
            free_disks.push_back(i);
    }
    // By default every free disk of the chosen type is used. Non-digits, or a value above 100000,
    // fail here as "not a number".
    unsigned long count = free_disks.size();
    if (req.has("DeviceCount") && !parse_number(req.get("DeviceCount"), 100000, count))
        return Outcome::fail("Device count is not a number", msgnum::invalid_parameter);
    // For example, with 12 free disks a DeviceCount of 8 to 12 is accepted. With fewer than 8 free
    // disks, every request fails here.
    if (count < min_device_count || count > free_disks.size())
        return Outcome::fail("Device count must be from " + std::to_string(min_device_count) + " to " +
                                 std::to_string(free_disks.size()) + " (the disks available)",
                             msgnum::insufficient_disks);
    std::string spare = req.has("SparePolicy") ? req.get("SparePolicy") : "Single";
    if (spare != "None" && spare != "Single" && spare != "Double")
        return Outcome::fail("Spare policy must be None, Single or Double", msgnum::invalid_parameter);

    // No failure path remains from here, so the changes below are made in full.
    apply_common(req, *sys);
    sys->initialized = true;
    sys->self.set_prop("Operational_State", "Good");
    if (!sys->self.has_prop("Console_LUN_ID")) sys->self.set_prop("Console_LUN_ID", "");
    if (!sys->self.has_prop("Comments")) sys->self.set_prop("Comments", "");
    model.add_standard_objects(*sys);
    unsigned long capacity = 0;  // GB
    // The first `count` free disks, in object order, move into the default group. Any others stay
    // ungrouped.
    for (unsigned long i = 0; i < count; ++i) {
        Object& disk = sys->objects[free_disks[i]];
        disk.name = disk_name(default_group, disk.name);
        disk.set_prop("Disk_Group", default_group);
        // strtoul reads the leading number, so "146 GB" adds 146, and a value with no leading
        // digits adds 0.
        capacity += std::strtoul(disk.prop("Capacity").c_str(), nullptr, 10);
    }
    Object& group = model.add(*sys, type::disk_group, std::string(default_group));
    group.set_prop("Total_Disks", std::to_string(count));
    group.set_prop("Disk_Failure_Protection_Level", spare);
    group.set_prop("DiskGroup_DiskType", disktype);
    group.set_prop("Occupancy_Alarm_Level", "95 %");
    group.set_prop("Total_capacity", std::to_string(capacity) + " GB");  // the room its virtual disks may take
    group.set_prop("Comments", "");
    const std::string monitor_name = "\\Hardware\\Rack 1\\Enclosure 1\\Environmental Monitor";
    // Adds the monitor only when no object of that type and name exists, so a second one is never
    // made.
    if (model.find_by_name(*sys, type::monitor, monitor_name) == nullptr) {
        Object& monitor = model.add(*sys, type::monitor, monitor_name);
        monitor.set_prop("Operational_State", "Good");
        monitor.set_prop("Temperature", "22 C");
        monitor.set_prop("Warning_Threshold", "40 C");
        monitor.set_prop("Critical_Threshold", "50 C");
        monitor.set_prop("Comments", "");
    }
    return Outcome::done("Storage system " + sys->self.name + " initialized");
}

// Only an initialized system can be set. It changes nothing but the name, the console LUN ID and
// the comments.
Outcome set_system(Model& model, const Request& req, System*) {
    System* sys = model.find_system(req.get("ID"));
    if (sys == nullptr) return Outcome::fail("Storage system " + req.get("ID") + " does not exist", msgnum::not_found);
    if (!sys->initialized) return Outcome::fail("Storage system is not initialized", msgnum::not_initialized);
    if (Outcome common = check_common(model, req, *sys); !common.ok) return common;
    apply_common(req, *sys);
    return Outcome::done();
}

Outcome delete_system(Model& model, const Request& req, System*) {
    System* sys = model.find_system(req.get("ID"));
    if (sys == nullptr) return Outcome::fail("Storage system " + req.get("ID") + " does not exist", msgnum::not_found);
    if (!sys->initialized) return Outcome::fail("Storage system is not initialized", msgnum::not_initialized);
    // Uninitializing keeps the hardware (disks, controllers, world wide
    // names) and forgets every configured object.
    std::vector<Object> kept;
    // Kept objects are moved out, and the rest are dropped when `objects` is replaced below. Disks
    // go back to `ungrouped` under a matching name.
    for (Object& o : sys->objects) {
        if (o.type == type::disk) {
            o.name = disk_name(ungrouped, o.name);
            o.set_prop("Disk_Group", ungrouped);
            kept.push_back(std::move(o));
        } else if (o.type == type::power || o.type == type::wwns) {
            kept.push_back(std::move(o));
        }
    }
    sys->objects = std::move(kept);
    model.touch();
    sys->initialized = false;
    sys->self.name = uninitialized_name;
    sys->self.sections.clear();
    sys->self.set_prop("Operational_State", "Uninitialized");
    sys->self.set_prop("Console_LUN_ID", "");
    sys->self.set_prop("Comments", "");
    // Groups on other systems that replicated to this one lose their partner.
    for (System& other : model.systems) {
        for (Object& o : other.objects) {
            if (o.type == type::dr_group && o.prop("destscellid") == sys->self.id) o.set_prop("destscellid", "");
        }
    }
    return Outcome::done();
}

}  // namespace

// Unlike the storage handlers, these registrations pass no Engine::Edits option.
void register_system_handlers(Engine& engine) {
    engine.on("Create", type::system, create_system);
    engine.on("Set", type::system, set_system);
    engine.on("Delete", type::system, delete_system);
}

}  // namespace talosim
