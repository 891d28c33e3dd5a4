/*
 * Models the objects that command scripts leave behind, and compares two such models. read parses
 * each line of a script or capture step file and passes it to apply. apply keeps objects_, a map
 * keyed by kind, system and name whose values are option maps, and updates it for ADD, SET, DELETE
 * and SELECT SYSTEM. ss_plan walks two models in key order and yields added, removed and changed
 * objects. ss_plan_text and ss_plan_json_lines render that plan, and ss_diff_main runs the whole
 * chain for --diff.
 */
#include "corvane_plan.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "corvane_capture_script.h"
#include "corvane_kwt_text.h"
#include "corvane_line.h"
#include "corvane_open_file.h"
#include "corvane_parse.h"
#include "corvane_session.h"
#include "corvane_visible.h"
#include "corvane_json_text.h"
#include "corvane_output_format.h"

namespace {

using word = ss_scratch_parse::word;

// ss_plan_kind_name indexes this table by the enumerator's value, so its order must follow
// ss_plan_kind.
const char* const kind_names[] = {"system", "disk group", "folder", "host", "virtual disk", "LUN", "DR group"};

// The kind a command's object keyword names (the keyword texts are the
// tables' own, so a synonym or an abbreviation typed arrives as the same
// pointer); false for a word that names no kind a capture writes.
bool kind_of(const char* keyword, ss_plan_kind& kind) {
    struct named {
        const char* keyword;
        ss_plan_kind kind;
    };
    // System, disk group and virtual disk each have two keywords (CELL, GROUP and STORAGE are the
    // second ones), so the model keys them alike.
    static const named kinds[] = {
        {ss_text_system, ss_plan_kind::system},    {ss_text_cell, ss_plan_kind::system},
        {ss_text_disk_group, ss_plan_kind::disk_group}, {ss_text_group, ss_plan_kind::disk_group},
        {ss_text_folder, ss_plan_kind::folder},    {ss_text_host, ss_plan_kind::host},
        {ss_text_vdisk, ss_plan_kind::vdisk},      {ss_text_storage, ss_plan_kind::vdisk},
        {ss_text_lun, ss_plan_kind::lun},          {ss_text_dr_group, ss_plan_kind::dr_group},
    };
    for (const named& n : kinds) {
        if (keyword != n.keyword) continue;
        kind = n.kind;
        return true;
    }
    return false;
}

// Compares addresses, like kind_of, since a parsed word points at its table entry's text.
bool is(const word& w, const char* keyword) { return w.entry->text == keyword; }
bool free_value(const word& w) { return (w.entry->flags & kw_free_text) != 0; }

// The value of the keyword at `at` that takes one: its own (SIZE=10,
// COMMENT="x") or the words after it (OPERATING_SYSTEM=WINDOWS,
// VDISK="\Virtual Disks\v", OPERATING_SYSTEM=CUSTOM=00-ff). `at` ends on the
// last word taken.
std::string value_at(const std::vector<word>& words, size_t& at) {
    // The recursion chains assign keywords: for OPERATING_SYSTEM=CUSTOM=00-ff, the next word
    // CUSTOM gives "CUSTOM=" and the call on 00-ff adds the rest. A keyword at the end of the line
    // yields "" and leaves at unchanged.
    if (words[at].has_value) return words[at].value;
    if (at + 1 >= words.size()) return "";
    const word& next = words[++at];
    if (free_value(next)) return next.value;
    std::string value = next.entry->text;
    if (next.entry->flags & kw_assign) value += "=" + value_at(words, at);
    return value;
}

// A value with a blank or a comma in it is quoted, so each option of a
// plan line reads as one.
std::string shown_quoted(const std::string& value) {
    // "" becomes a pair of quotes, "a b" is quoted, and "10" stays as it is. Quotes inside a value
    // are not escaped.
    return value.empty() || value.find_first_of(" ,") != std::string::npos ? "\"" + value + "\"" : value;
}

// Appending "y" to "x" gives "x, y"; appending to an empty list gives the item alone.
void append_to(std::string& list, const std::string& item) { list += (list.empty() ? "" : ", ") + item; }

// The options a command line gives from word `from` on, for an object of `kind`.
void take_options(const std::vector<word>& words, size_t from, ss_plan_kind kind, ss_plan_options& options,
                  std::string* rename) {
    // DESTINATION_ options attach to the most recent VDISK or ADD_VDISK, so their order on the
    // line matters.
    std::string member;  // a DR group's member the DESTINATION_... options belong to
    for (size_t at = from; at < words.size(); ++at) {
        const word& w = words[at];
        std::string key = w.entry->text;
        if (!(w.entry->flags & kw_assign) && !w.has_value) {
            // A plain keyword: the pair it belongs to is its name without NO
            // (READ_CACHE and NOREAD_CACHE set one option). How long a change
            // waits for the array is no option of the object.
            if (is(w, ss_text_wait_for_completion) || is(w, ss_text_nowait_for_completion)) continue;
            // Both keywords of a pair store their own text under the shared key, so the value
            // tells which one was last.
            if (key.starts_with("NO")) key.erase(0, 2);
            options[key] = w.entry->text;
            continue;
        }
        // value_at may move at past the words it consumed, so the loop carries on after them.
        std::string value = value_at(words, at);
        // Only SET passes rename: NAME= there renames the object instead of becoming an option.
        if (rename && key == ss_text_name) {
            *rename = value;
            continue;
        }
        if (kind == ss_plan_kind::dr_group && (key == ss_text_vdisk || key == ss_text_add_vdisk)) {
            member = "member " + value;
            // The member entry is created empty, so a member without destination options still
            // shows up.
            options[member];
            continue;
        }
        if (!member.empty() && (key == ss_text_destination_vdisk_name || key == ss_text_destination_disk_group)) {
            append_to(options[member], key + "=" + shown_quoted(value));
            continue;
        }
        // ADD_WORLD_WIDE_NAME adds to the host's WORLD_WIDE_NAME list.
        if (key.starts_with("ADD_")) {
            append_to(options[key.substr(4)], value);
            continue;
        }
        // The named WORLD_WIDE_NAME goes first, ahead of earlier additions: ADD_WORLD_WIDE_NAME=b
        // followed by WORLD_WIDE_NAME=a gives "a, b".
        if (key == "WORLD_WIDE_NAME") {
            std::string first = value;
            if (!options[key].empty()) append_to(first, options[key]);
            options[key] = first;
            continue;
        }
        options[key] = value;
    }
}

// "\Virtual Disks\v" gives "\Virtual Disks\", keeping the backslash; a name with no backslash
// gives "".
std::string parent_of(const std::string& name) {
    size_t slash = name.rfind('\\');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

}  // namespace

const char* ss_plan_kind_name(ss_plan_kind kind) { return kind_names[static_cast<int>(kind)]; }

// words[0] is the verb and words[1] the object keyword. The name is the first free-text word from
// index 2 on. A line without one changes nothing.
void ss_script_state::apply(const ss_scratch_parse& parsed) {
    const std::vector<word>& words = parsed.words;
    if (words.size() < 2) return;
    const word& verb = words[0];
    ss_plan_kind kind;
    if (!kind_of(words[1].entry->text, kind)) return;  // no object a capture writes (SET OPTIONS, SHOW, ...)
    size_t name_at = 2;
    while (name_at < words.size() && !free_value(words[name_at])) ++name_at;
    if (name_at >= words.size()) return;
    std::string name = words[name_at].value;

    // Only SELECT SYSTEM matters here: its name becomes the system part of later keys. No options
    // are read.
    if (is(verb, ss_text_select)) {
        if (kind == ss_plan_kind::system) system_ = name;
        return;
    }
    ss_plan_options options;
    std::string rename;
    take_options(words, name_at + 1, kind, options, is(verb, ss_text_set) ? &rename : nullptr);
    // A system's key has an empty system part, so the same system selected from anywhere is one
    // object.
    ss_plan_key key{kind, kind == ss_plan_kind::system ? "" : system_, name};
    if (kind == ss_plan_kind::lun) {
        // A LUN is one virtual disk presented to one host; its number is an option.
        key.name = options["HOST"] + " -> " + options["VDISK"];
        options.erase("HOST");
        options.erase("VDISK");
        options["LUN"] = name;
    }
    // DELETE drops the whole object; its options only serve to build a LUN's key.
    if (is(verb, ss_text_delete)) {
        objects_.erase(key);
        return;
    }
    // Any other verb has no effect on the model, even though its options were read.
    if (!is(verb, ss_text_add) && !is(verb, ss_text_set)) return;
    // A SET names an object a script need not have added (the system's
    // default disk group): it exists from then on.
    ss_plan_options& object = objects_[key];
    // A SET's WORLD_WIDE_NAME and a member's destination options extend what the object already
    // has; every other option replaces its old value, as does an ADD's WORLD_WIDE_NAME.
    for (auto& [option, value] : options) {
        if (option == "WORLD_WIDE_NAME" && !object[option].empty() && is(verb, ss_text_set))
            append_to(object[option], value);
        else if (option.starts_with("member ") && !value.empty() && !object[option].empty())
            append_to(object[option], value);
        else
            object[option] = value;
    }
    // SET VDISK "\Virtual Disks\v" NAME=w moves the options to "\Virtual Disks\w". The options are
    // moved out before the old key is erased, and they overwrite any options already stored under
    // the new key.
    if (!rename.empty()) {
        ss_plan_key renamed = key;
        renamed.name = parent_of(name) + rename;
        ss_plan_options moved = std::move(object);
        objects_.erase(key);
        ss_plan_options& target = objects_[renamed];
        for (auto& [option, value] : moved) target[option] = value;
    }
}

// Stops at the first faulty line and reports it as PATH:LINE: through error. Lines applied before
// that stay in the model.
bool ss_script_state::read(const std::string& path, std::string& error) {
    const char* reason = "";
    FILE* file = ss_open_for_reading(path.c_str(), &reason);
    if (!file) {
        error = path + ": Error: Open of " + path + " failed, " + reason;
        return false;
    }
    char line[ss_max_line + 1];
    long number = 0;
    bool ok = true;
    for (;;) {
        // Cleared before each read so that strerror reports this read's error and not an older
        // one.
        errno = 0;
        int count = ss_read_line(file, line);
        // A failed read at end of file is the normal end. Otherwise the error is charged to the
        // line that could not be read, number + 1.
        if (count < 0) {
            if (!std::feof(file)) {
                error = path + ":" + std::to_string(number + 1) + ": Error: Input stream error: " + std::strerror(errno);
                ok = false;
            }
            break;
        }
        ++number;
        // A read that fills the buffer counts as too long: the rest of the line is discarded and
        // reading stops.
        if (count == ss_max_line) {
            ss_discard_rest_of_line(file, line, count);
            error = path + ":" + std::to_string(number) + ": Error: Input line too long, limit " +
                    std::to_string(ss_max_line) + " characters";
            ok = false;
            break;
        }
        ss_strip_line_end(line);
        const char* text = line;
        while (*text == ' ') ++text;
        // The capture header names the system the step's commands are for
        // (the later steps select none).
        constexpr char system_line[] = "! System: ";
        // Matched after leading blanks. The header sets system_ for the step's commands, and the
        // line itself is not parsed.
        if (std::strncmp(text, system_line, sizeof system_line - 1) == 0) {
            system_ = text + sizeof system_line - 1;
            continue;
        }
        if (*text == '\0' || *text == '!') continue;
        ss_scratch_parse parsed = ss_parse_in_scratch(line);
        // A line is refused only when its parse neither completed nor ended with parse_ok.
        if (!parsed.complete && parsed.status != parse_ok) {
            error = path + ":" + std::to_string(number) + ": Error: " + ss_scratch_message(parsed);
            ok = false;
            break;
        }
        apply(parsed);
    }
    std::fclose(file);
    return ok;
}

std::vector<std::string> ss_capture_files(const std::string& name) {
    struct stat info {};
    // lstat does not follow links, so only a regular file itself counts as a script. Anything else
    // is read as a capture name, and any step file name that exists, of whatever type, is taken in
    // step order. When none exists, the result is empty.
    if (lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return {name};
    std::vector<std::string> files;
    for (int step = 0; step < ss_capture_step_count; ++step) {
        std::string file = ss_step_file_name(name, step);
        if (lstat(file.c_str(), &info) == 0) files.push_back(file);
    }
    return files;
}

std::vector<ss_plan_change> ss_plan(const ss_script_state& before, const ss_script_state& after) {
    std::vector<ss_plan_change> plan;
    const auto& old_objects = before.objects();
    const auto& new_objects = after.objects();
    auto old_it = old_objects.begin();
    auto new_it = new_objects.begin();
    // Both maps are in key order: one walk side by side.
    while (old_it != old_objects.end() || new_it != new_objects.end()) {
        // Only in the old model: removed, with no details.
        if (new_it == new_objects.end() || (old_it != old_objects.end() && old_it->first < new_it->first)) {
            plan.push_back({'-', old_it->first, {}});
            ++old_it;
            continue;
        }
        // Only in the new model: added, with every option listed as new.
        if (old_it == old_objects.end() || new_it->first < old_it->first) {
            ss_plan_change added{'+', new_it->first, {}};
            for (const auto& [option, value] : new_it->second) added.details.emplace_back(option, std::nullopt, value);
            plan.push_back(std::move(added));
            ++new_it;
            continue;
        }
        // In both models: the union of option names is compared, and only options whose value
        // differs, or that exist on one side only, are kept. Identical objects yield no change.
        ss_plan_change changed{'~', new_it->first, {}};
        std::set<std::string> names;
        for (const auto& [option, value] : old_it->second) names.insert(option);
        for (const auto& [option, value] : new_it->second) names.insert(option);
        for (const std::string& option : names) {
            auto value_in = [&option](const ss_plan_options& options) -> std::optional<std::string> {
                auto it = options.find(option);
                if (it == options.end()) return std::nullopt;
                return it->second;
            };
            std::optional<std::string> old_value = value_in(old_it->second), new_value = value_in(new_it->second);
            if (old_value != new_value) changed.details.emplace_back(option, old_value, new_value);
        }
        if (!changed.details.empty()) plan.push_back(std::move(changed));
        ++old_it;
        ++new_it;
    }
    return plan;
}

std::string ss_plan_text(const std::vector<ss_plan_change>& plan) {
    std::set<std::string> systems;
    for (const ss_plan_change& c : plan)
        if (c.key.kind != ss_plan_kind::system) systems.insert(c.key.system);
    // Systems are named only when the non-system changes span more than one system. One system, or
    // none, gives shorter lines.
    bool name_systems = systems.size() > 1;
    std::string text;
    for (const ss_plan_change& c : plan) {
        text += c.op;
        text += ' ';
        text += ss_plan_kind_name(c.key.kind);
        text += ' ';
        if (name_systems && c.key.kind != ss_plan_kind::system) text += c.key.system + ": ";
        text += c.key.name;
        const char* separator = ": ";
        for (const auto& [option, old_value, new_value] : c.details) {
            text += separator;
            separator = ", ";
            // A DR member's value is the list of its copy's options.
            bool member = option.starts_with("member ");
            auto shown = [member](const std::optional<std::string>& value) {
                if (!value) return std::string("(none)");
                // A member's value lists its destination options. Empty reads "yes" and a missing
                // member reads "(none)", so "~ DR group g: member v (none) → yes" means the member
                // was added.
                if (member) return value->empty() ? std::string("yes") : "(" + *value + ")";
                return shown_quoted(*value);
            };
            // Changes show old → new. Added objects show each option as KEY=value, a member as its
            // name with any destination options in parentheses, and a keyword pair as the keyword
            // alone.
            if (c.op != '+')
                text += option + " " + shown(old_value) + " \u2192 " + shown(new_value);
            else if (member)
                text += new_value->empty() ? option : option + " (" + *new_value + ")";
            else if (*new_value == option || *new_value == "NO" + option)
                text += *new_value;  // a keyword of its own: READ_CACHE, NOREAD_CACHE
            else
                text += option + "=" + shown_quoted(*new_value);
        }
        text += '\n';
    }
    return text;
}

// One JSON line per change. "system" is left out for system objects, and each option maps to
// {"old", "new"}, where an empty ss_json stands for a side without the option.
std::string ss_plan_json_lines(const std::vector<ss_plan_change>& plan) {
    std::string lines;
    for (const ss_plan_change& c : plan) {
        ss_json change = ss_json::object();
        change["op"] = std::string(1, c.op);
        change["kind"] = ss_plan_kind_name(c.key.kind);
        if (c.key.kind != ss_plan_kind::system) change["system"] = ss_json_string(c.key.system);
        change["name"] = ss_json_string(c.key.name);
        ss_json options = ss_json::object();
        for (const auto& [option, old_value, new_value] : c.details) {
            auto value = [](const std::optional<std::string>& v) { return v ? ss_json(ss_json_string(*v)) : ss_json(); };
            options[ss_json_string(option)] = {{"old", value(old_value)}, {"new", value(new_value)}};
        }
        change["changes"] = std::move(options);
        lines += ss_json_line(change);
    }
    return lines;
}

namespace {
// Trouble, as the output's format says it: a line of text, or an object.
void trouble(const std::string& message) {
    // Goes to stdout in both formats, so a program reading JSON also gets the fault.
    if (ss_json_output())
        std::fputs(ss_json_line({{"error", ss_json_string(message)}}).c_str(), stdout);
    else
        ss_put_visible(message + "\n", stdout);
}
}  // namespace

int ss_diff_main(int count, char** names) {
    // ss_main passes argc - 2, which is never below 1, so only a single name or more than two
    // names fail here.
    if (count != 2) {
        std::fputs("talo: --diff needs two captures: OLD NEW\n", stderr);
        return 2;
    }
    ss_script_state states[2];
    // Each side reads its files in order into one state, so later step files apply over earlier
    // ones and system_ carries across them. The first failure ends with status 2.
    for (int side = 0; side < 2; ++side) {
        std::vector<std::string> files = ss_capture_files(names[side]);
        if (files.empty()) {
            trouble(std::string(names[side]) + ": Error: neither a script nor the name of a capture whose step files exist");
            return 2;
        }
        for (const std::string& file : files) {
            std::string error;
            if (!states[side].read(file, error)) {
                trouble(error);
                return 2;
            }
        }
    }
    std::vector<ss_plan_change> plan = ss_plan(states[0], states[1]);
    // Names and values come from files: shown, never obeyed.
    if (ss_json_output())
        std::fputs(ss_plan_json_lines(plan).c_str(), stdout);
    else
        ss_put_visible(ss_plan_text(plan), stdout);
    std::fflush(stdout);
    // Exit status 0 when the plan is empty, 1 when any change was listed.
    return plan.empty() ? 0 : 1;
}
