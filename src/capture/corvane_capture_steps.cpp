/*
 * Builds each capture step's script from the system's replies. ss_capture walks the catalogue
 * entries of one kind, reads each object and hands its reply to a generator through current_reply.
 * The generators compose lines with the compose helpers and set file_needed when a written line
 * makes the step's file worth keeping. Step1A writes disk groups, the system, folders, hosts,
 * non-DR virtual disks and the controller note, and keeps the reply of each DR virtual disk.
 * Step1B, Step1C and Step3 replay those kept replies through ss_capture_kept, while Step2 reads
 * the DR groups and finds their members among the kept replies. Kept replies last until
 * ss_capture_release_kept.
 */
#include "corvane_capture_steps.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "corvane_capture_compose.h"
#include "corvane_catalogue.h"
#include "corvane_exchange.h"
#include "corvane_interrupt.h"
#include "corvane_kinds.h"
#include "corvane_memory.h"
#include "corvane_object.h"
#include "corvane_text_cleanup.h"
#include "corvane_token.h"
#include "corvane_token_scan.h"

// Counts the progress dots printed across the whole run, so the first dot and every 60th after it
// start a new row.
uint32_t dot_count = 0;

namespace {

// The name the system's own default group carries; write_disk_groups renames that group when
// another one is chosen as default.
constexpr char default_group_name[] = "\\Disk Groups\\Default Disk Group";
constexpr char active_suffix[] = "\\ACTIVE";
constexpr size_t active_length = sizeof active_suffix - 1;
// Folder roots whose sub-folders are written; each ends in a backslash, so a path equal to the
// bare root never matches.
const char allow_sub_folders[2][20] = {"\\Virtual Disks\\", "\\Hosts\\"};

// The group whose disk count, spare policy and disk type go into the ADD SYSTEM line, and whose
// occupancy alarm is set last.
struct default_group_record {
    uint32_t device_count = 0;
    std::string name, spare_policy, occupancy_alarm, disk_type;
};
// One composed ADD DISK_GROUP line, kept under its group's name so the chosen default group can be
// skipped when the lines go out after ADD SYSTEM.
struct add_group_entry {
    std::string name, command;
};

default_group_record default_group;
// In the order the system lists them, and written so: a rebuilt system
// lists them in the same order, and its capture gives the same script.
std::vector<add_group_entry> add_group;
// The two controller names read in the power pass, quoted in the rename note; cleared before and
// after that pass.
std::string cnames[2];
// Set when a controller's last name component is neither "\Controller A" nor "\Controller B";
// checked once the second controller has been read.
bool names_changed = false;
std::string object_name;  // the object whose commands are being composed

// The DR virtual disks as Step1A read them. The later steps only write DR
// disks, so they take them from here instead of reading every virtual disk
// of the system again; Step2 finds its members here too.
std::unordered_map<const _object_info*, ss_reply> kept_by_entry;
// Holds the tree pointer of a reply that kept_by_entry owns, so release_kept clears this map
// first, and no pointer here outlives its reply.
std::unordered_map<std::string, _token_info*> kept_by_id;  // the same trees, by identifier
// The reply the generator at work reads its values from.
_token_info* current_reply = nullptr;
bool keep_reply = false;  // set by a generator: the reply it saw is kept
std::vector<std::string> left_out;  // snapshots read and not written

// True when the name ends in "\ACTIVE", as in "\Virtual Disks\db\ACTIVE"; a name shorter than the
// suffix gives false.
bool ends_with_active(const char* name) {
    size_t n = std::strlen(name);
    return n >= active_length && std::strcmp(name + n - active_length, active_suffix) == 0;
}

// How messages name the objects of each kind the capture reads.
const char* kind_text(int kind) {
    switch (kind) {
    case kind_system: return "system";
    case kind_folder: return "folder";
    case kind_host: return "host";
    case kind_vdisk: return "virtual disk";
    case kind_disk_group: return "disk group";
    case kind_power: return "controller";
    case kind_dr_group: return "DR group";
    default: return "object";
    }
}

// Members of a family other than ACTIVE are snapshots: no command here
// rebuilds them, and the operator is told so.
bool written_member(const char* name) {
    // Any name without the ACTIVE suffix is recorded for ss_capture_left_out and produces no line.
    if (ends_with_active(name)) return true;
    left_out.emplace_back(name);
    return false;
}

// Clears the identifier map before the map that owns the replies its pointers refer to.
void release_kept() {
    kept_by_id.clear();
    kept_by_entry.clear();
}

// The reply set by process or ss_capture_kept for the generator at work; outside a generator this
// is null.
_token_info* tokens(_parseblk*) { return current_reply; }

// Keeps a name in the object name buffer, which holds 128 characters.
int remember_name(const char* token_name, const char* value) {
    // A name over the limit fails the generator after ss_capture_check_length has reported it, and
    // object_name keeps its old value.
    if (ss_capture_check_length(token_name, value) != 0) return 1;
    object_name = value;
    return 0;
}

int required(_parseblk* pb, const char** value, const char* name) {
    return scan_required_token(value, tokens(pb), name, 1);
}

// The run of decimal digits at the start of the text: "80%" gives "80", while "%80" gives "".
std::string leading_digits(const char* text) {
    size_t n = 0;
    while (text[n] >= '0' && text[n] <= '9') ++n;
    return std::string(text, n);
}

// Only these two disk type texts have a keyword; any other text, or none, writes no
// DISKGROUP_DISKTYPE.
const char* disk_type_keyword(const std::string& disk_type) {
    if (disk_type == "Near-Online") return "NEARONLINE";
    if (disk_type == "Online") return "ONLINE";
    return nullptr;
}

// run_step writes this line first in every step's script, before the body.
int write_options_line() { return start_command("SET OPTIONS ON_ERROR=HALT_ON_ERROR") || write_command(); }

// Dots are printed only when the script goes to a file; without a file name the script itself goes
// to stdout.
void print_dot() {
    if (!config_script.to_file) return;
    std::fputs(dot_count % 60 == 0 ? "\n." : ".", ss_out());
    // A pipe shows the progress as it is made.
    std::fflush(ss_out());
    ++dot_count;
}

// Names the object for messages, reads it and runs the generator on its reply. keep_reply is
// cleared first, so a reply is kept only when this generator asked for it and succeeded. A failed
// read fails the pass.
int process(_parseblk* pb, int kind, _object_info* entry, ss_capture_generator generator, int index) {
    ss_capture_object(kind_text(kind), entry->name);
    ss_reply reply = ss_read_selected(pb, kind, entry->id);
    if (!reply) return 1;
    keep_reply = false;
    current_reply = reply.tokens();
    int status = generator(pb, index);
    current_reply = nullptr;
    if (status == 0 && keep_reply) {
        kept_by_id[entry->id] = reply.tokens();
        kept_by_entry[entry] = std::move(reply);
    }
    return status;
}

// The number of backslashes in the name: "\Hosts\Lab\Sub" has three.
size_t folder_level(const char* name) {
    size_t level = 0;
    for (; *name; ++name) level += *name == '\\';
    return level;
}

// --- Step1A generators ---

int configure_group(_parseblk* pb, int) {
    const char *name, *total, *spare, *alarm;
    if (required(pb, &name, "Name") || required(pb, &total, "Total_Disks") ||
        required(pb, &spare, "Disk_Failure_Protection_Level") || remember_name("Name", name) ||
        ss_capture_check_length("Disk_Failure_Protection_Level", spare))
        return 1;
    // The line is only composed here; write_disk_groups writes it after the ADD SYSTEM line.
    if (start_command("ADD DISK_GROUP") || quote_only(name) || keyword_eq_string("DEVICE_COUNT", total) ||
        keyword_eq_string("SPARE_POLICY", spare))
        return 1;
    const char* type = scan_notrequired_token("DiskGroup_DiskType", tokens(pb), 1);
    std::string disk_type = type ? type : "";
    if (const char* keyword = disk_type_keyword(disk_type))
        if (keyword_eq_string("DISKGROUP_DISKTYPE", keyword)) return 1;
    if (required(pb, &alarm, "Occupancy_Alarm_Level") || ss_capture_check_length("Occupancy_Alarm_Level", alarm))
        return 1;
    std::string digits = leading_digits(alarm);
    if (digits.empty()) {
        std::fprintf(ss_out(), "\nError: Token \"Occupancy_Alarm_Level\" holds no number:\n       %s",
                     ss_shown_text(alarm).c_str());
        return 1;
    }
    if (keyword_eq_string("OCCUPANCY_ALARM", digits.c_str())) return 1;
    ss_capture_comment(tokens(pb), "Comments");
    add_group.push_back({name, ss_capture_command()});

    // Once the group with the default name has been chosen it stays chosen, and later counts are
    // not parsed.
    if (default_group.name == default_group_name) return 0;
    char* end = nullptr;
    errno = 0;
    unsigned long count = std::strtoul(total, &end, 10);
    // Rejects empty text, trailing characters, range errors, values above 32 bits and a leading
    // minus, which strtoul would otherwise accept by wrapping.
    if (end == total || *end || errno || count > UINT32_MAX || *total == '-') {
        std::fprintf(ss_out(), "\nError: Token \"Total_Disks\" is not a number:\n       %s", ss_shown_text(total).c_str());
        return 1;
    }
    // The group with the default name wins outright. Otherwise the group with the most disks wins,
    // and on a tie the first one read: A with 8 disks, then B with 12, picks B. A group with 0
    // disks is never picked, because the count starts at 0.
    if (std::strcmp(name, default_group_name) == 0 || count > default_group.device_count) {
        // The default group's own disk type, not the last one read.
        default_group = {static_cast<uint32_t>(count), name, spare, digits, disk_type};
    }
    return 0;
}

int configure_cell(_parseblk* pb, int) {
    const char* name;
    if (required(pb, &name, "Name") || remember_name("Name", name)) return 1;
    // An empty name means no disk group was read, or every group read had 0 disks.
    if (default_group.name.empty()) {
        std::fputs("\nError: No disk group with disks was read; the system cannot be captured", ss_out());
        return 1;
    }
    // The system is created with the chosen group's disk count, spare policy and disk type.
    if (start_command("ADD SYSTEM") || quote_only(name) ||
        keyword_eq_string("DEVICE_COUNT", std::to_string(default_group.device_count).c_str()) ||
        keyword_eq_string("SPARE_POLICY", default_group.spare_policy.c_str()))
        return 1;
    if (const char* keyword = disk_type_keyword(default_group.disk_type))
        if (keyword_eq_string("DISKGROUP_DISKTYPE", keyword)) return 1;
    const char* console = scan_notrequired_token("Console_LUN_ID", tokens(pb), 1);
    if (console && *console && keyword_eq_string("CONSOLE_LUN_ID", console)) return 1;
    ss_capture_comment(tokens(pb), "Comments");
    if (write_command()) return 1;
    return start_command("SELECT SYSTEM") || quote_only(name) || write_command();
}

int write_disk_groups() {
    for (const add_group_entry& entry : add_group) {
        // The chosen group's settings already went into ADD SYSTEM, so its own ADD line is not
        // written.
        if (entry.name == default_group.name) continue;
        ss_capture_object("disk group", entry.name.c_str());
        if (start_command(entry.command.c_str()) || write_command()) return 1;
    }
    ss_capture_object("disk group", default_group.name.c_str());
    // When the chosen group has another name, the default-named group is renamed to the chosen
    // group's last component: "\Disk Groups\Gold" gives NAME="Gold".
    if (default_group.name != default_group_name) {
        const std::string& name = default_group.name;
        std::string last = name.substr(name.rfind('\\') + 1);
        if (start_command("SET DISK_GROUP") || quote_only(default_group_name) ||
            keyword_eq_quote_string("NAME", last.c_str()) || write_command())
            return 1;
    }
    // Then the alarm level kept from the chosen group is set under that group's full name.
    return start_command("SET DISK_GROUP") || quote_only(default_group.name.c_str()) ||
           keyword_eq_string("OCCUPANCY_ALARM", default_group.occupancy_alarm.c_str()) || write_command();
}

int configure_folder(_parseblk* pb, int) {
    const char* name;
    if (required(pb, &name, "Name") || remember_name("Name", name)) return 1;
    std::string path(name);
    size_t last = path.rfind('\\');
    // The folder's name cut at its last backslash: "\Hosts\Lab\X" gives "\Hosts\Lab". A name with
    // no backslash stays whole.
    if (last != std::string::npos) path.erase(last);
    bool allowed = false;
    for (const char* root : allow_sub_folders) allowed = allowed || path.starts_with(root);
    // A path under neither root is skipped without error.
    if (!allowed) return 0;
    if (start_command("ADD FOLDER") || quote_only(path.c_str())) return 1;
    ss_capture_comment(tokens(pb), "Comments");
    return write_command();
}

int configure_host(_parseblk* pb, int) {
    const char *name, *os;
    if (required(pb, &name, "Name") || remember_name("Name", name)) return 1;
    if (start_command("ADD HOST") || quote_only(name)) return 1;
    const char* ip = scan_notrequired_token("IPAddress", tokens(pb), 1);
    // An address of "Dynamic IP Assignment", in any case, writes no IP.
    if (ip && *ip && !match(ip, "Dynamic IP Assignment") && keyword_eq_string("IP", ip)) return 1;
    if (required(pb, &os, "Operating_system") || keyword_eq_string("OPERATING_SYSTEM", os)) return 1;
    std::vector<const char*> ports = scan_for_token_values(tokens(pb), "Port");
    // The first port goes into ADD HOST; each later port, up to the first empty one, gets its own
    // SET HOST line once the host exists.
    if (!ports.empty() && *ports[0] && keyword_eq_string("WORLD_WIDE_NAME", ports[0])) return 1;
    ss_capture_comment(tokens(pb), "Comments");
    if (write_command()) return 1;
    for (size_t i = 1; i < ports.size() && *ports[i]; ++i) {
        if (start_command("SET HOST") || quote_only(name) || keyword_eq_string("ADD_WORLD_WIDE_NAME", ports[i]) ||
            write_command())
            return 1;
    }
    return 0;
}

int configure_storage(_parseblk* pb, const char* name) {
    // Only the ACTIVE member creates the virtual disk, under its name without "\ACTIVE": "\Virtual
    // Disks\db\ACTIVE" gives "\Virtual Disks\db".
    if (!ends_with_active(name)) return 0;
    if (remember_name("Name", name)) return 1;
    std::string short_name(name, std::strlen(name) - active_length);
    const char *group, *capacity, *redundancy, *write_cache, *read_cache, *protect, *preferred;
    if (required(pb, &group, "Disk_Group") || required(pb, &capacity, "Capacity_Req") ||
        required(pb, &redundancy, "Redundancy") || required(pb, &write_cache, "Write_cache_Policy") ||
        required(pb, &read_cache, "Read_cache_Policy") || required(pb, &protect, "Write_Protect") ||
        required(pb, &preferred, "Preferred_path"))
        return 1;
    // The capacity cut at its first blank: "100 GB" gives "100".
    std::string size(capacity, std::strcspn(capacity, " "));
    if (start_command("ADD VDISK") || quote_only(short_name.c_str()) || keyword_eq_quote_string("DISK_GROUP", group) ||
        keyword_eq_string("SIZE", size.c_str()) || keyword_eq_string("REDUNDANCY", redundancy))
        return 1;
    // Each reply text becomes its keyword through its table; a text found in no row fails the
    // disk.
    if (xlate_token_value(&write_cache, xlate_write_cache, sizeof xlate_write_cache) || keyword_only(write_cache) ||
        xlate_token_value(&read_cache, xlate_read_cache, sizeof xlate_read_cache) || keyword_only(read_cache) ||
        xlate_token_value(&protect, xlate_write_protect, sizeof xlate_write_protect) || keyword_only(protect))
        return 1;
    const char* unit = scan_notrequired_token("OS_Unit_ID", tokens(pb), 1);
    if (unit && *unit && keyword_eq_string("OS_UNIT_ID", unit)) return 1;
    // "No preference" is written as a keyword of its own; any other text goes through the
    // preferred path table.
    if (std::strcmp(preferred, "No preference") == 0) {
        if (keyword_only("NOPREFERRED_PATH")) return 1;
    } else if (xlate_token_value(&preferred, xlate_preferred, sizeof xlate_preferred) ||
               keyword_eq_string("PREFERRED_PATH", preferred)) {
        return 1;
    }
    if (keyword_only("WAIT_FOR_COMPLETION")) return 1;
    ss_capture_comment(tokens(pb), "Comments");
    if (write_command()) return 1;
    // A written virtual disk makes the step's file needed.
    config_script.file_needed = 1;
    return 0;
}

int configure_luns(_parseblk* pb, const char* name) {
    if (!ends_with_active(name)) return 0;
    std::vector<const char*> luns = scan_for_token_values(tokens(pb), "Lun");
    std::vector<const char*> hosts = scan_for_token_values(tokens(pb), "StorageClientName");
    // The nth LUN goes with the nth host name, and the LUN list ends at its first empty value. A
    // missing or empty host name is asked for by occurrence n+1, so its absence is reported and
    // fails the disk.
    for (size_t n = 0; n < luns.size() && *luns[n]; ++n) {
        const char* host = n < hosts.size() ? hosts[n] : nullptr;
        if ((!host || !*host) && scan_required_token(&host, tokens(pb), "StorageClientName", static_cast<int>(n + 1)))
            return 1;
        // The LUN's VDISK is the full member name, "\ACTIVE" included.
        if (start_command("ADD LUN") || value_only("Lun", luns[n]) || keyword_eq_quote_string("VDISK", name) ||
            keyword_eq_quote_string("HOST", host) || write_command())
            return 1;
        config_script.file_needed = 1;
    }
    return 0;
}

const char* vdisk_mode(_parseblk* pb) {
    const char* mode = scan_notrequired_token("drmmode", tokens(pb), 1);
    return mode ? mode : "";
}

int configure_non_dr_storage(_parseblk* pb, int) {
    const char* name;
    // A disk with any DR mode is not written in Step1A; its reply is kept for the later steps.
    if (*vdisk_mode(pb)) {
        keep_reply = true;
        return 0;
    }
    if (required(pb, &name, "Name")) return 1;
    if (!written_member(name)) return 0;
    return configure_storage(pb, name) || configure_luns(pb, name);
}

int configure_power(_parseblk* pb, int index) {
    // Only two controllers are expected. A third ends the program, after the open step file is
    // closed and the staged files are removed.
    if (index > 1) {
        std::fputs("\nError: Number of expected controllers exceeded", ss_out());
        ss_abandon_config_file();
        // The reply of the command itself is the client library's, not
        // tracked memory (the reads' replies go with the fatal end).
        ss_release_request_mem(pb);
        ss_fatal_exit();
    }
    const char* name;
    if (required(pb, &name, "Name")) return 1;
    cnames[index] = name;
    // Any controller whose last component is not "\Controller A" or "\Controller B" sets the flag,
    // and the flag stays set for the rest of the pass.
    const char* last = std::strrchr(name, '\\');
    if (!last || (std::strcmp(last, "\\Controller A") != 0 && std::strcmp(last, "\\Controller B") != 0))
        names_changed = true;
    // The note is written once, at the second controller, when either name differed.
    if (index != 1 || !names_changed) return 0;
    return comment_only("") ||
           write_comments(
               "One or more individual controllers have been renamed. A restore of the captured configuration will "
               "be unable to correctly rename them due to hardware configuration issues, so the user will have to "
               "rename them manually once the configuration has been restored.  Note that renaming controllers is "
               "merely an aesthetic issue and will not effect the functioning of your storage system.") ||
           comment_only("") || write_comments("Original controller names were:") || comment_only("") ||
           write_comments(cnames[0].c_str()) || write_comments(cnames[1].c_str()) || comment_only("");
}

// --- DR generators ---

int configure_dr_source_storage(_parseblk* pb, int) {
    const char* name;
    // Source disks only; their ACTIVE member is written just as in Step1A.
    if (std::strcmp(vdisk_mode(pb), "source") != 0) return 0;
    if (required(pb, &name, "Name")) return 1;
    return !written_member(name) ? 0 : configure_storage(pb, name);
}

int configure_dr_source_luns(_parseblk* pb, int) {
    const char* name;
    if (std::strcmp(vdisk_mode(pb), "source") != 0) return 0;
    return required(pb, &name, "Name") || configure_luns(pb, name);
}

int configure_dr_vdisk(_parseblk* pb, int) {
    const char* mode = vdisk_mode(pb);
    // Destination-side disks ("slave" or "destination") get only their LUN lines here; no ADD
    // VDISK line is written for them.
    if (std::strcmp(mode, "slave") != 0 && std::strcmp(mode, "destination") != 0) return 0;
    const char* name;
    if (required(pb, &name, "Name")) return 1;
    return !written_member(name) ? 0 : configure_luns(pb, name);
}

// A member's line: the group's creation with its first member, or the
// addition of a later one, naming the member's remote copy and its disk
// group. The member and its copy are each read on their own system.
int remote_vidsk_and_disk_group(_parseblk* pb, const char* group, int member, const char* member_name,
                                const char* member_id, const char* destination) {
    // Member numbers start at 2, because occurrence 1 of objectname is the group itself. The first
    // member's line creates the group toward its destination system.
    if (member == 2) {
        if (start_command("ADD DR_GROUP") || quote_only(group) ||
            keyword_eq_quote_string("DESTINATION_SYSTEM", destination) || keyword_eq_quote_string("VDISK", member_name))
            return 1;
    } else if (start_command("SET DR_GROUP") || quote_only(group) || keyword_eq_quote_string("ADD_VDISK", member_name)) {
        return 1;
    }
    // The member as Step1A kept it, or read now; its copy read on its own system.
    ss_reply member_read;
    auto kept = kept_by_id.find(member_id);
    _token_info* member_reply = kept != kept_by_id.end() ? kept->second : nullptr;
    if (!member_reply) {
        member_read = ss_read_selected(pb, kind_vdisk, member_id);
        if (!member_read) return 1;
        member_reply = member_read.tokens();
    }
    const char *remote_vdisk = nullptr, *remote_system = nullptr;
    if (scan_required_token(&remote_vdisk, member_reply, "remotevirtualdiskid", 1) ||
        scan_required_token(&remote_system, member_reply, "remotescellid", 1))
        return 1;
    // The copy is read on the system named by remotescellid, by its own identifier.
    ss_reply copy = ss_read(pb, kind_vdisk, remote_system, remote_vdisk);
    if (!copy) return 1;
    const char *name, *disk_group;
    if (scan_required_token(&name, copy.tokens(), "Name", 1) ||
        scan_required_token(&disk_group, copy.tokens(), "Disk_Group", 1) ||
        keyword_eq_quote_string("DESTINATION_VDISK_NAME", name) ||
        keyword_eq_quote_string("DESTINATION_DISK_GROUP", disk_group) || write_command())
        return 1;
    config_script.file_needed = 1;
    return 0;
}

int write_dr_setting(const char* group, const char* keyword, const char* value) {
    if (start_command("SET DR_GROUP") || quote_only(group)) return 1;
    // With no keyword, the translated value is itself written as a keyword, as for the suspend and
    // failsafe settings.
    if (keyword ? keyword_eq_string(keyword, value) : keyword_only(value)) return 1;
    return write_command();
}

int configure_dr_group(_parseblk* pb, int) {
    const char* mode;
    if (required(pb, &mode, "drmmode")) return 1;
    // Only source-side groups are written; a group in any other mode gives no line.
    if (std::strcmp(mode, "source") != 0) return 0;
    std::vector<const char*> names = scan_for_token_values(tokens(pb), "objectname");
    std::vector<const char*> ids = scan_for_token_values(tokens(pb), "objectid");
    const char* group;
    if (required(pb, &group, "objectname")) return 1;
    // m counts objectname occurrences from 2, and the loop ends at the first empty name: names
    // {"G","d1","d2"} give members 2 and 3.
    for (size_t m = 2; m <= names.size() && *names[m - 1]; ++m) {
        const char* id = m <= ids.size() ? ids[m - 1] : nullptr;
        if ((!id || !*id) && scan_required_token(&id, tokens(pb), "objectid", static_cast<int>(m))) return 1;
        const char* destination = nullptr;
        // Only the creating line names the destination system.
        if (m == 2 && required(pb, &destination, "scellname")) return 1;
        if (remote_vidsk_and_disk_group(pb, group, static_cast<int>(m), names[m - 1], id, destination)) return 1;
    }
    const char *access, *writemode, *suspend, *failsafe;
    if (required(pb, &access, "accessmode") || xlate_token_value(&access, xlate_dr_access, sizeof xlate_dr_access) ||
        write_dr_setting(group, "ACCESSMODE", access))
        return 1;
    // The comment is cleaned of special characters, and an empty result writes no line. A refusal
    // while composing skips the line, and only a failed write fails the group.
    if (const char* comments = scan_notrequired_token("comments", tokens(pb), 1)) {
        std::string cleaned(comments);
        cleaned.resize(remove_special_characters(cleaned.data()));
        // A comment that does not fit leaves out the whole line: the line
        // without it would not be a command.
        if (!cleaned.empty() && start_command("SET DR_GROUP") == 0 && quote_only(group) == 0 &&
            keyword_eq_quote_string("COMMENT", cleaned.c_str()) == 0 && write_command() != 0)
            return 1;
    }
    if (required(pb, &writemode, "writemode") || write_dr_setting(group, "WRITEMODE", writemode)) return 1;
    if (required(pb, &suspend, "suspendstate") ||
        xlate_token_value(&suspend, xlate_dr_suspend, sizeof xlate_dr_suspend) ||
        write_dr_setting(group, nullptr, suspend))
        return 1;
    return required(pb, &failsafe, "failsafe") ||
           xlate_token_value(&failsafe, xlate_dr_failsafe, sizeof xlate_dr_failsafe) ||
           write_dr_setting(group, nullptr, failsafe);
}

// Opens the step's script, writes the options line and the body, closes it.
template <typename Body>
int run_step(_parseblk* pb, int step, Body body) {
    // A failed open still goes through the close, which prints the step's failure and clears its
    // staged file.
    if (ss_open_config_file(pb, step) != 0) return ss_close_config_file(pb, 1, step);
    // The options line comes first, then the body; the first nonzero result stops the step.
    int status = write_options_line() || body();
    // A step that sends nothing still stops for an interrupt.
    if (status == 0 && ss_report_interrupt()) status = 1;
    return ss_close_config_file(pb, status, step);
}

}  // namespace

int ss_capture(_parseblk* pb, int kind, ss_capture_generator generator) {
    // ss_object_update runs before the catalogue is walked; a nonzero result fails the pass.
    if (ss_object_update(pb, kind) != 0) return 1;
    std::vector<_object_info*> entries;
    for (_object_info* entry = pb->state->object_list; entry; entry = entry->next)
        if (entry->kind == kind) entries.push_back(entry);

    if (kind != kind_folder) {
        int index = 0;
        const char* selected = pb->state->cell_name ? pb->state->cell_name : "";
        for (_object_info* entry : entries) {
            print_dot();
            // Only the system named as the session's cell is read, though every system still
            // prints a dot. The index counts only the objects processed.
            if (kind == kind_system && std::strcmp(entry->name, selected) != 0) continue;
            if (process(pb, kind, entry, generator, index++) != 0) return 1;
        }
        return 0;
    }
    // Parents before children: level by level from three backslashes on,
    // until a level has no folder. Every level's pass walks all folders.
    std::map<size_t, std::vector<_object_info*>> levels;
    for (_object_info* entry : entries) levels[folder_level(entry->name)].push_back(entry);
    int index = 0;
    // Levels run from 3 upward, and the first level with no folder ends the pass. A folder with
    // fewer than three backslashes, or one beyond an empty level, is never read.
    for (size_t level = 3;; ++level) {
        // One dot per folder on every level's pass, so the dots grow with folders times levels.
        for (size_t i = 0; i < entries.size(); ++i) print_dot();
        auto found = levels.find(level);
        if (found == levels.end()) return 0;
        for (_object_info* entry : found->second)
            if (process(pb, kind, entry, generator, index++) != 0) return 1;
    }
}

// The later steps' pass over the virtual disks: the catalogue as Step1A
// left it, each DR disk's reply as Step1A read it.
int ss_capture_kept(_parseblk* pb, ss_capture_generator generator) {
    session_state* s = pb->state;
    int index = 0;
    for (_object_info* entry = s->object_list; entry; entry = entry->next) {
        if (entry->kind != kind_vdisk) continue;
        print_dot();
        auto kept = kept_by_entry.find(entry);
        // The keys are catalogue entry pointers, so only entries whose replies Step1A kept match;
        // non-DR disks are skipped.
        if (kept == kept_by_entry.end()) continue;
        ss_capture_object("virtual disk", entry->name);
        current_reply = kept->second.tokens();
        int status = generator(pb, index++);
        current_reply = nullptr;
        if (status != 0) return 1;
    }
    return 0;
}

int ss_capture_configuration_dispatch(_parseblk* pb, int step) {
    // Clears what an earlier capture left behind before Step1A reads anything.
    add_group.clear();
    left_out.clear();
    default_group = {};
    int status = run_step(pb, step, [&] {
        int failed = ss_capture(pb, kind_disk_group, configure_group) || ss_capture(pb, kind_system, configure_cell) ||
                     write_disk_groups() || ss_capture(pb, kind_folder, configure_folder) ||
                     ss_capture(pb, kind_host, configure_host) || ss_capture(pb, kind_vdisk, configure_non_dr_storage);
        // The controllers are read only when every earlier pass succeeded, with their names and
        // the flag reset before and after.
        if (!failed) {
            names_changed = false;
            cnames[0].clear();
            cnames[1].clear();
            failed = ss_capture(pb, kind_power, configure_power);
            cnames[0].clear();
            cnames[1].clear();
        }
        add_group.clear();
        // Step1A's file is always needed, even when it wrote no virtual disk.
        config_script.file_needed = 1;
        return failed;
    });
    add_group.clear();
    return status;
}

int ss_capture_dr_source_vdisks(_parseblk* pb, int step) {
    return run_step(pb, step, [&] { return ss_capture_kept(pb, configure_dr_source_storage); });
}

int ss_capture_dr_source_vdisk_luns(_parseblk* pb, int step) {
    return run_step(pb, step, [&] { return ss_capture_kept(pb, configure_dr_source_luns); });
}

int ss_capture_dr_configuration_dispatch_s1(_parseblk* pb, int step) {
    return run_step(pb, step, [&] { return ss_capture(pb, kind_dr_group, configure_dr_group); });
}

int ss_capture_dr_configuration_dispatch_s2(_parseblk* pb, int step) {
    return run_step(pb, step, [&] { return ss_capture_kept(pb, configure_dr_vdisk); });
}

void ss_capture_release_kept() { release_kept(); }

const std::vector<std::string>& ss_capture_left_out() { return left_out; }

// Indexed like step_names: Step1A, Step1B, Step1C, Step2, Step3.
const ss_capture_step restore_steps[ss_capture_step_count] = {
    ss_capture_configuration_dispatch, ss_capture_dr_source_vdisks, ss_capture_dr_source_vdisk_luns,
    ss_capture_dr_configuration_dispatch_s1, ss_capture_dr_configuration_dispatch_s2};
