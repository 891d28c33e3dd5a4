// What capture scripts describe, and what changed between two sets of them:
// each line read with TALO's own parser (nothing runs), the objects it
// adds or sets kept by kind and full name with their options, and the
// change plan from one state to the other. talo --diff prints it; a
// rehearsal prints it for the copy before and after the change.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// The kinds a capture writes, in the order the plan lists them.
enum class ss_plan_kind { system, disk_group, folder, host, vdisk, lun, dr_group };
const char* ss_plan_kind_name(ss_plan_kind kind);

struct ss_plan_key {
    ss_plan_kind kind;
    std::string system;  // the system the object is on ("" for a system itself)
    std::string name;    // full name; a LUN is "HOST -> VDISK"
    auto operator<=>(const ss_plan_key&) const = default;
};

// The options of an object: keyword -> value, as the script spells the
// keywords (REDUNDANCY=VRAID5, READ_CACHE=NOREAD_CACHE for a NO... pair).
using ss_plan_options = std::map<std::string, std::string>;

class ss_script_state {
public:
    // Reads one script into the state: false with "FILE:LINE: message" (or
    // "FILE: message") in `error` when it cannot be opened or a line does
    // not parse.
    bool read(const std::string& path, std::string& error);
    const std::map<ss_plan_key, ss_plan_options>& objects() const { return objects_; }

private:
    void apply(const struct ss_scratch_parse& parsed);
    std::map<ss_plan_key, ss_plan_options> objects_;
    std::string system_;  // the selected system, as the script leaves it
};

// The step files a name stands for: the file itself when it is one, else
// the step files of the capture of that name that exist. Empty when none.
std::vector<std::string> ss_capture_files(const std::string& name);

struct ss_plan_change {
    char op;  // '+' added, '-' removed, '~' changed
    ss_plan_key key;
    // For '+', the options; for '~', each option that changed: name, old,
    // new (none where the object does not have the option).
    std::vector<std::tuple<std::string, std::optional<std::string>, std::optional<std::string>>> details;
};
std::vector<ss_plan_change> ss_plan(const ss_script_state& before, const ss_script_state& after);

// The plan as lines, one object each, in kind then name order; system names
// shown when the states hold more than one system.
std::string ss_plan_text(const std::vector<ss_plan_change>& plan);

// The plan as JSON Lines, an object per change: op ("+", "-", "~"), kind,
// system (but for a system), name, and changes: for each option, its old
// and new value (null where the object does not have it).
std::string ss_plan_json_lines(const std::vector<ss_plan_change>& plan);

// talo --diff OLD NEW: 0 identical, 1 different, 2 trouble (reported).
int ss_diff_main(int count, char** names);
