#include "corvane_rehearse.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EMClientAPIReadOnly.h"
#include "EMClientAPISeams.h"
#include "EMClientAPITNG.h"
#include "corvane_capture_script.h"
#include "corvane_catalogue.h"
#include "corvane_check.h"
#include "corvane_copy_sim.h"
#include "corvane_file.h"
#include "corvane_interrupt.h"
#include "corvane_kwt_text.h"
#include "corvane_line.h"
#include "corvane_loop.h"
#include "corvane_manager.h"
#include "corvane_object.h"
#include "corvane_open_file.h"
#include "corvane_output.h"
#include "corvane_output_tee.h"
#include "corvane_parse.h"
#include "corvane_plan.h"
#include "corvane_private_dir.h"
#include "corvane_session.h"
#include "corvane_state.h"
#include "corvane_token_scan.h"
#include "corvane_version.h"
#include "corvane_visible.h"
#include "corvane_json_text.h"
#include "corvane_output_format.h"

namespace {
// The JSON output's stream, apart from the account on the standard error.
FILE* json_out = nullptr;
}  // namespace

namespace {

using clock_type = std::chrono::steady_clock;

// The copy's account: talo-sim's own default.
constexpr char copy_user[] = "administrator";
constexpr char copy_password[] = "password";
constexpr char uninitialized_name[] = "Uninitialized Storage System ";

const char usage[] =
    "Usage: talo --rehearse [--manager HOST[:PORT]] [--user NAME] [--system NAME] [--on SCENARIO.json] SCRIPT...\n";

struct rehearsal_options {
    std::string manager, user, system, scenario;
    std::vector<std::string> scripts;
};

// Options may come before or after the scripts ("--" ends them).
bool parse_options(int count, char** args, rehearsal_options& out, std::string& error) {
    bool options_end = false;
    for (int at = 0; at < count; ++at) {
        std::string arg = args[at];
        if (!options_end && arg == "--") {
            options_end = true;
            continue;
        }
        if (options_end || !arg.starts_with("--")) {
            out.scripts.push_back(arg);
            continue;
        }
        std::string* target = arg == "--manager" ? &out.manager
                              : arg == "--user"  ? &out.user
                              : arg == "--system" ? &out.system
                              : arg == "--on"     ? &out.scenario
                                                  : nullptr;
        if (!target) {
            error = "unknown option " + arg;
            return false;
        }
        if (at + 1 >= count || *args[at + 1] == '\0') {
            error = arg + " needs a value";
            return false;
        }
        *target = args[++at];
    }
    if (out.scripts.empty()) {
        error = "no SCRIPT to rehearse";
        return false;
    }
    return true;
}

// The first SELECT MANAGER and SELECT SYSTEM of the scripts, read with the
// parser.
struct script_selection {
    bool manager_found = false, password_found = false;
    std::string manager, user, password, system;
};

using word = ss_scratch_parse::word;
bool is_free(const word& w) { return (w.entry->flags & kw_free_text) != 0; }

// The value of the keyword at `at`: its own, or the free word after it.
std::string value_after(const std::vector<word>& words, size_t at) {
    if (words[at].has_value) return words[at].value;
    return at + 1 < words.size() && is_free(words[at + 1]) ? words[at + 1].value : std::string();
}

void note_selection(const ss_scratch_parse& parsed, script_selection& found) {
    const std::vector<word>& w = parsed.words;
    if (w.size() < 3 || w[0].entry->text != ss_text_select) return;
    if (w[1].entry->text == ss_text_manager && !found.manager_found) {
        found.manager_found = true;
        if (is_free(w[2])) found.manager = w[2].value;
        for (size_t i = 3; i < w.size(); ++i) {
            if (w[i].entry->text == ss_text_username) found.user = value_after(w, i);
            if (w[i].entry->text == ss_text_password) {
                found.password = value_after(w, i);
                found.password_found = true;
            }
        }
    } else if (w[1].entry->text == ss_text_system && found.system.empty()) {
        for (size_t i = 2; i < w.size() && found.system.empty(); ++i)
            if (is_free(w[i])) found.system = w[i].value;
    }
}

// Reads the scripts' lines (checked already) for their selections.
script_selection scan_selection(const std::vector<std::string>& scripts) {
    script_selection found;
    for (const std::string& script : scripts) {
        const char* reason = "";
        FILE* file = ss_open_for_reading(script.c_str(), &reason);
        if (!file) continue;
        char line[ss_max_line + 1];
        int count;
        while ((count = ss_read_line(file, line)) >= 0) {
            if (count == ss_max_line) ss_discard_rest_of_line(file, line, count);
            ss_strip_line_end(line);
            const char* text = line;
            while (*text == ' ') ++text;
            if (*text == '\0' || *text == '!') continue;
            note_selection(ss_parse_in_scratch(line), found);
        }
        std::fclose(file);
    }
    return found;
}

// "HOST:PORT" without the port.
std::string host_of(const std::string& manager) { return manager.substr(0, manager.find(':')); }

// A value that goes into a command line TALO composes: quoted, so it may
// hold blanks; one that would end the quote, or a control character, is
// refused rather than written.
bool quotable(const std::string& value) {
    for (unsigned char c : value)
        if (c == '"' || c < 0x20 || c == 0x7f) return false;
    return true;
}
std::string quote(const std::string& value) { return "\"" + value + "\""; }

// What the rehearsal's watch sees of the commands running now.
struct failure {
    std::string where;  // "FILE:LINE", or "" outside command files
    std::string message;
};
struct watch_state {
    ss_output_tee* tee = nullptr;
    long commands = 0;  // command lines run from files
    // The command running now failed; its message is known when it ends.
    bool pending = false;
    std::string pending_where;
    std::vector<failure> failures;
};
watch_state watched;

// The line of a command's output that says what went wrong; a heading
// ("Error: EMClientAPITNG error ->") with the line that follows it.
std::string message_of(const std::string& output) {
    std::vector<std::string> lines;
    for (size_t from = 0; from < output.size();) {
        size_t end = output.find('\n', from);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(from, end - from);
        from = end + 1;
        size_t text = line.find_first_not_of(' ');
        if (text != std::string::npos && line.find_first_not_of("^ ") != std::string::npos)
            lines.push_back(line.substr(text));
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("Error") && !lines[i].starts_with("Internal error")) continue;
        std::string message = lines[i];
        while ((message.ends_with("->") || message.ends_with(":")) && ++i < lines.size()) message += " " + lines[i];
        return message;
    }
    return lines.empty() ? "failed" : lines.back();
}

void settle() {
    if (!watched.pending) return;
    watched.pending = false;
    watched.failures.push_back({watched.pending_where, message_of(watched.tee->since_mark())});
}

void on_starts(_parseblk*, const char*) {
    settle();
    if (ss_current_file_position()) ++watched.commands;
    watched.tee->mark();
}

void on_fails(_parseblk*) {
    if (watched.pending) return;
    watched.pending = true;
    const ss_file_position* at = ss_current_file_position();
    watched.pending_where = at ? at->name + ":" + std::to_string(at->line) : "";
}

const ss_command_watch rehearsal_watch{on_starts, on_fails, nullptr};

// One part of the rehearsal: a session of its own whose output goes to
// `target` (the screen, or the private folder's log), with the watch on.
class phase_session {
public:
    explicit phase_session(FILE* target) : tee_(target) {
        pb_ = ss_session_create();
        pb_->state->options.command_delay = 0;
        input_source = input_command_file;
        ss_set_out(tee_.stream());
        watched = {};
        watched.tee = &tee_;
        ss_add_command_watch(&rehearsal_watch);
    }
    ~phase_session() {
        settle();
        ss_remove_command_watch(&rehearsal_watch);
        ss_session_destroy(pb_);
        std::fflush(tee_.stream());
        ss_set_out(stdout);
        watched.tee = nullptr;
    }
    phase_session(const phase_session&) = delete;
    phase_session& operator=(const phase_session&) = delete;

    _parseblk* pb() const { return pb_; }
    ss_output_tee& tee() { return tee_; }

    // Runs one command line TALO composed: false, with the reason in `why`,
    // when it failed or was interrupted.
    bool run(const std::string& line, std::string& why) {
        std::string message;
        if (!ss_parses_as_command(line.c_str(), message)) {
            why = "composed a line that does not parse (" + message + ")";
            return false;
        }
        if (interrupted()) {
            why = "interrupted";
            return false;
        }
        size_t before = watched.failures.size();
        std::string text = line;  // the parser works in place
        ss_parse_command(pb_, text.data(), nullptr);
        settle();
        if (interrupted()) {
            why = "interrupted";
            return false;
        }
        if (watched.failures.size() == before) return true;
        const failure& f = watched.failures.back();
        why = (f.where.empty() ? "" : f.where + ": ") + f.message;
        return false;
    }

    bool interrupted() const { return (pb_->state->session_flags & stopped_by_interrupt) || ss_interrupted(); }

private:
    ss_output_tee tee_;
    _parseblk* pb_;
};

// The rows (name, id) of a kind on the selected system, read on their own.
bool list_of(_parseblk* pb, int kind, std::vector<std::pair<std::string, std::string>>& rows) {
    ss_reply reply = ss_read_selected(pb, kind, "");
    if (!reply) return false;
    _object_info* list = nullptr;
    bool ok = ss_tokens_to_objects(pb, kind, reply.tokens(), &list) == 0;
    for (const _object_info* entry = list; entry; entry = entry->next)
        if (entry->kind == kind) rows.emplace_back(entry->name ? entry->name : "", entry->id ? entry->id : "");
    ss_release_list(list);
    return ok;
}

// What the copy of a captured system needs besides its scripts: the disks
// (grouped ones come ungrouped, for the scripts to group) and the
// controllers' names (hardware, which no script renames).
struct disk_set {
    std::string capacity, type;
    int count = 0;
};
struct captured_system {
    std::string name;
    std::string capture;  // the capture's name: its step files are named from it
    std::vector<disk_set> disks;
    std::vector<std::string> controllers;
};

// The disks come in the order the scripts will group them: the default
// disk group's (ADD SYSTEM takes the first ones of its type), then each
// other group's in the order the system lists the groups (as the capture
// writes their ADD DISK_GROUP lines), then the ungrouped ones. So each group
// of the copy gets disks of the capacity its original has.
bool read_hardware(_parseblk* pb, captured_system& system) {
    std::vector<std::pair<std::string, std::string>> disks, groups, controllers;
    if (!list_of(pb, kind_disk, disks) || !list_of(pb, kind_disk_group, groups) ||
        !list_of(pb, kind_power, controllers))
        return false;
    std::map<std::string, size_t> rank;
    for (const auto& [name, id] : groups) rank.emplace(name, rank.size() + 1);
    rank["\\Disk Groups\\Default Disk Group"] = 0;
    struct disk {
        size_t rank;
        std::string capacity, type;
    };
    std::vector<disk> read;
    for (const auto& [name, id] : disks) {
        ss_reply reply = ss_read_selected(pb, kind_disk, id.c_str());
        if (!reply) return false;
        const char* capacity = scan_for_token_count(reply.tokens(), "Capacity", 1);
        const char* type = scan_for_token_count(reply.tokens(), "Disk_Type", 1);
        const char* group = scan_for_token_count(reply.tokens(), "Disk_Group", 1);
        auto found = group ? rank.find(group) : rank.end();
        read.push_back({found == rank.end() ? rank.size() + 1 : found->second, capacity ? capacity : "",
                        type ? type : ""});
    }
    std::stable_sort(read.begin(), read.end(), [](const disk& a, const disk& b) { return a.rank < b.rank; });
    for (const disk& d : read) {
        if (system.disks.empty() || system.disks.back().capacity != d.capacity || system.disks.back().type != d.type)
            system.disks.push_back({d.capacity, d.type, 0});
        ++system.disks.back().count;
    }
    for (const auto& [name, id] : controllers) system.controllers.push_back(name);
    return true;
}

// The systems the selected system's DR groups are paired with.
bool read_partners(_parseblk* pb, std::vector<std::string>& partners) {
    std::vector<std::pair<std::string, std::string>> groups;
    if (!list_of(pb, kind_dr_group, groups)) return false;
    for (const auto& [name, id] : groups) {
        ss_reply group = ss_read_selected(pb, kind_dr_group, id.c_str());
        if (!group) return false;
        for (const char* partner : scan_for_token_values(group.tokens(), "scellname"))
            if (*partner) partners.emplace_back(partner);
    }
    return true;
}

// The scenario of the copy: an uninitialized system per captured one.
std::string copy_scenario(const std::vector<captured_system>& systems) {
    nlohmann::json list = nlohmann::json::array();
    int number = 0;
    for (const captured_system& system : systems) {
        nlohmann::json disks = nlohmann::json::array();
        for (const disk_set& set : system.disks) {
            // talo-sim takes up to 1000 disks a set.
            for (int left = set.count; left > 0; left -= 1000) {
                nlohmann::json entry = {{"group", "\\Disk Groups\\Ungrouped Disks"}, {"count", std::min(left, 1000)}};
                if (!set.capacity.empty()) entry["capacity"] = set.capacity;
                if (!set.type.empty()) entry["disktype"] = set.type;
                disks.push_back(entry);
            }
        }
        nlohmann::json objects = nlohmann::json::array();
        for (const std::string& controller : system.controllers)
            objects.push_back({{"type", "Power"},
                               {"name", controller},
                               {"props", {{"Operational_State", "Good"}, {"Power_State", "On"}}}});
        list.push_back({{"name", uninitialized_name + std::to_string(++number)},
                        {"initialized", false},
                        {"props",
                         {{"System_Type", "HSV-SIM"},
                          {"Operational_State", "Uninitialized"},
                          {"Console_LUN_ID", ""},
                          {"Comments", ""}}},
                        {"disks", disks},
                        {"objects", objects}});
    }
    nlohmann::json scenario = {{"manager", {{"version", "SIM"}, {"build", "rehearsal copy"}}}, {"systems", list}};
    // Names from the array may hold any byte: escaped, never refused.
    return scenario.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

void progress(const std::string& text) {
    ss_put_visible(text, stdout);
    std::fflush(stdout);
}

// The kind of object a command line changes, for the kept lists: one kind
// for the objects a rebuild adds, every kind for anything else (a system
// selected or added, a DR group, which adds on another system too).
int changed_kind(const ss_scratch_parse& parsed) {
    const std::vector<word>& w = parsed.words;
    if (w.size() >= 2 && w[0].entry->text == ss_text_set && w[1].entry->text == ss_text_options) return -1;
    if (w.size() < 2 || w[0].entry->text == ss_text_select) return kind_all;
    struct changes {
        const char* keyword;
        int kind;
    };
    static const changes kinds[] = {
        {ss_text_disk_group, kind_disk_group}, {ss_text_group, kind_disk_group}, {ss_text_folder, kind_folder},
        {ss_text_host, kind_host},             {ss_text_vdisk, kind_vdisk},      {ss_text_storage, kind_vdisk},
        {ss_text_lun, kind_lun},
    };
    for (const changes& c : kinds)
        if (w[1].entry->text == c.keyword) return c.kind;
    return kind_all;
}

bool is_lun_line(const ss_scratch_parse& parsed) {
    return parsed.words.size() >= 2 && parsed.words[0].entry->text == ss_text_add &&
           parsed.words[1].entry->text == ss_text_lun;
}

// A SET HOST that gives a host more ports or other settings, and keeps its
// name: the list of hosts stays as it was.
bool is_host_setting(const ss_scratch_parse& parsed) {
    const std::vector<word>& w = parsed.words;
    if (w.size() < 2 || w[0].entry->text != ss_text_set || w[1].entry->text != ss_text_host) return false;
    for (const word& each : w)
        if (each.entry->text == ss_text_name) return false;
    return true;
}

// Runs a capture's step script into the copy line by line; with
// `luns_last` (a Step1A), its SET HOST lines after its other lines and its
// ADD LUN lines after those: every host is added before any is set, so the
// host list is read once for all of them, and the virtual disk list once
// for the LUNs. Each object's own lines keep their order. A failure is
// reported as FILE:LINE: and the message.
bool replay_script(phase_session& phase, const std::string& file, bool luns_last, std::string& why) {
    const char* reason = "";
    FILE* in = ss_open_for_reading(file.c_str(), &reason);
    if (!in) {
        why = file + ": Error: Open of " + file + " failed, " + reason;
        return false;
    }
    struct command {
        long number;
        std::string text;
        int changes;
        int group;  // 0 the others, 1 host settings, 2 LUNs
    };
    std::vector<command> commands;
    char line[ss_max_line + 1];
    long number = 0;
    for (int count; (count = ss_read_line(in, line)) >= 0;) {
        ++number;
        if (count == ss_max_line) ss_discard_rest_of_line(in, line, count);
        ss_strip_line_end(line);
        const char* text = line;
        while (*text == ' ') ++text;
        if (*text == '\0' || *text == '!') continue;
        ss_scratch_parse parsed = ss_parse_in_scratch(line);
        bool setting = is_host_setting(parsed);
        int group = !luns_last ? 0 : is_lun_line(parsed) ? 2 : setting ? 1 : 0;
        commands.push_back({number, line, setting ? -1 : changed_kind(parsed), group});
    }
    std::fclose(in);
    std::stable_sort(commands.begin(), commands.end(),
                     [](const command& a, const command& b) { return a.group < b.group; });
    for (const command& c : commands) {
        std::string message;
        if (!phase.run(c.text, message)) {
            why = file + ":" + std::to_string(c.number) + ": " + message;
            return false;
        }
        if (c.changes >= 0) ss_object_list_changed(c.changes);
    }
    return true;
}

// Everything that must go however the rehearsal ends, the fatal end (which
// leaves through exit()) included.
ss_copy_sim* live_copy = nullptr;
ss_private_dir* live_folder = nullptr;
void clean_up() {
    if (live_copy) live_copy->stop();
    if (live_folder) live_folder->remove();
}

class rehearsal {
public:
    explicit rehearsal(rehearsal_options options) : options_(std::move(options)) {
        live_copy = &copy_;
        live_folder = &folder_;
        static bool registered = false;
        if (!registered) std::atexit(clean_up);
        registered = true;
    }
    ~rehearsal() {
        clean_up();
        live_copy = nullptr;
        live_folder = nullptr;
        EMClientAPISetPersistFileName(nullptr);
        EMClientAPISetReadOnly(0);
        ss_set_manager_stand_in(nullptr, nullptr, nullptr);
    }
    rehearsal(const rehearsal&) = delete;
    rehearsal& operator=(const rehearsal&) = delete;

    int run();

private:
    // Says why the rehearsal cannot be made: status 2.
    int not_made(const std::string& step, const std::string& why);
    bool choose_source(std::string& why);
    bool capture(const std::string& manager, const std::string& user, const std::string* password,
                 const std::string& source, bool hardware, std::vector<captured_system>& systems, std::string& why);
    bool start_copy(const std::string& scenario, std::string& why);
    bool replay(std::string& why);
    bool run_scripts(std::string& why);
    bool recapture(std::string& why);
    std::string manager_line(const std::string& manager, const std::string& user, const std::string* password) const;
    FILE* log();

    rehearsal_options options_;
    script_selection selection_;
    std::string manager_, user_, password_, system_;
    bool has_password_ = false;
    ss_private_dir folder_;
    ss_copy_sim copy_;
    FILE* log_ = nullptr;
    const std::string copy_password_ = copy_password;
    std::vector<captured_system> before_, after_;
    long commands_ = 0;
    std::vector<failure> failures_;
};

int rehearsal::not_made(const std::string& step, const std::string& why) {
    if (log_) std::fclose(log_);
    log_ = nullptr;
    clean_up();
    progress("\nRehearsal not made: " + step + ": " + why + "\n");
    if (json_out)
        std::fputs(ss_json_line({{"made", false}, {"step", ss_json_string(step)}, {"reason", ss_json_string(why)}}).c_str(),
                   json_out);
    return 2;
}

FILE* rehearsal::log() {
    if (!log_) log_ = std::fopen((folder_ / "rehearsal.log").c_str(), "wx");
    return log_ ? log_ : stdout;
}

std::string rehearsal::manager_line(const std::string& manager, const std::string& user,
                                    const std::string* password) const {
    std::string line = "SELECT MANAGER " + quote(manager) + " USERNAME=" + quote(user);
    if (password) line += " PASSWORD=" + quote(*password);
    return line;
}

bool rehearsal::choose_source(std::string& why) {
    system_ = !options_.system.empty() ? options_.system : selection_.system;
    if (system_.empty()) {
        why = "the scripts select no system (SELECT SYSTEM), and no --system NAME was given";
        return false;
    }
    if (!options_.scenario.empty()) return true;
    manager_ = !options_.manager.empty() ? options_.manager : selection_.manager;
    user_ = !options_.user.empty() ? options_.user : selection_.user;
    if (manager_.empty()) {
        why = "the scripts select no manager (SELECT MANAGER), and no --manager HOST[:PORT] was given";
        return false;
    }
    if (user_.empty()) {
        why = "no user name for " + manager_ + ": give USERNAME= in SELECT MANAGER or --user NAME";
        return false;
    }
    // The script's password is for the script's manager.
    if (selection_.password_found && (options_.manager.empty() || host_of(options_.manager) == host_of(selection_.manager))) {
        password_ = selection_.password;
        has_password_ = true;
    }
    for (const std::string* value : {&manager_, &user_, &password_, &system_}) {
        if (!quotable(*value)) {
            why = "a manager, user, password or system name with a quote or a control character";
            return false;
        }
    }
    return true;
}

// Captures the system and the DR partners it reaches, from the manager
// (`source`, as the progress names it), with the library read only.
bool rehearsal::capture(const std::string& manager, const std::string& user, const std::string* password,
                        const std::string& source, bool hardware, std::vector<captured_system>& systems,
                        std::string& why) {
    // Nothing but reads can reach the manager while the rehearsal captures.
    EMClientAPISetReadOnly(1);
    phase_session phase(log());
    bool ok = phase.run("SET OPTIONS NOCOMMAND_DELAY ON_ERROR=HALT_ON_ERROR", why);
    std::vector<std::string> queue = {system_};
    std::set<std::string> seen = {system_};
    for (size_t next = 0; ok && next < queue.size(); ++next) {
        captured_system system;
        system.name = queue[next];
        system.capture = folder_ / ("before_" + std::to_string(next + 1) + ".txt");
        progress("Capturing " + system.name + (next ? " (a DR partner)" : "") + " from " + source +
                 ", read only ... ");
        if (!quotable(system.name)) {
            why = "a system name with a quote or a control character: " + system.name;
            ok = false;
            break;
        }
        ok = (next > 0 || phase.run(manager_line(manager, user, password), why)) &&
             phase.run("SELECT SYSTEM " + quote(system.name), why);
        if (ok) {
            phase.tee().mark();
            ok = phase.run("CAPTURE CONFIGURATION " + quote(system.capture), why);
        }
        if (!ok) break;
        std::string said = phase.tee().since_mark();
        std::vector<std::string> partners;
        ok = read_partners(phase.pb(), partners) && (!hardware || read_hardware(phase.pb(), system));
        ss_release_working_mem(phase.pb());
        if (!ok) {
            settle();
            why = "reading " + system.name + " failed: " + message_of(phase.tee().since_mark());
            break;
        }
        for (const std::string& partner : partners)
            if (seen.insert(partner).second) queue.push_back(partner);
        systems.push_back(std::move(system));
        progress("done\n");
        // What the capture could not hold is said, as the capture says it.
        for (size_t at = said.find("Not captured:"); at != std::string::npos; at = said.find("Not captured:", at + 1))
            progress("    " + said.substr(at, said.find('\n', at) - at) + "\n");
    }
    EMClientAPISetReadOnly(0);
    if (!ok) progress("failed\n");
    return ok;
}

bool rehearsal::start_copy(const std::string& scenario, std::string& why) {
    std::string searched;
    std::string program = ss_copy_sim::find_program(searched);
    if (program.empty()) {
        why = "talo-sim not found (looked " + searched + ")";
        return false;
    }
    progress("Starting the copy on talo-sim ... ");
    if (!copy_.start(program, scenario, folder_ / "talo-sim.out", host_of(manager_), why)) {
        progress("failed\n");
        return false;
    }
    std::fprintf(stderr, "talo: the copy is talo-sim pid %d on %s\n", static_cast<int>(copy_.pid()),
                 copy_.address().c_str());
    progress("done\n");
    return true;
}

bool rehearsal::replay(std::string& why) {
    progress("Replaying the capture into the copy ... ");
    phase_session phase(log());
    bool ok = phase.run("SET OPTIONS NOCOMMAND_DELAY ON_ERROR=HALT_ON_ERROR", why) &&
              phase.run(manager_line(copy_.address(), copy_user, &copy_password_), why);
    // The step files are the folder's: named without it.
    auto named = [this, &why](bool done) {
        for (size_t at = why.find(folder_.path() + "/"); at != std::string::npos; at = why.find(folder_.path() + "/"))
            why.erase(at, folder_.path().size() + 1);
        return done;
    };
    // In the documented order: each system's Step1A on its empty system,
    // then the DR sources' Step1B, Step1C and Step2, then the Step3s.
    // The copy changes only by these lines: each list is read once per
    // change of its kind, and a Step1A's LUNs come after its other lines
    // (its hosts and virtual disks are all there then), so the rebuild
    // reads each list a few times, not once per line.
    ss_keep_object_lists(true);
    auto run_step = [&](const captured_system& system, int step) {
        std::string file = ss_step_file_name(system.capture, step);
        if (ss_capture_files(file).empty()) return true;
        return replay_script(phase, file, step == 0, why);
    };
    for (size_t i = 0; ok && i < before_.size(); ++i)
        ok = phase.run("SELECT SYSTEM " + quote(uninitialized_name + std::to_string(i + 1)), why) &&
             run_step(before_[i], 0);
    for (size_t i = 0; ok && i < before_.size(); ++i)
        ok = phase.run("SELECT SYSTEM " + quote(before_[i].name), why) && run_step(before_[i], 1) &&
             run_step(before_[i], 2) && run_step(before_[i], 3);
    for (size_t i = 0; ok && i < before_.size(); ++i)
        ok = phase.run("SELECT SYSTEM " + quote(before_[i].name), why) && run_step(before_[i], 4);
    ss_keep_object_lists(false);
    progress(ok ? "done\n" : "failed\n");
    return named(ok);
}

// A script's name as a FILE line takes it: quoted when it holds a blank.
std::string file_line(const std::string& script) {
    return "FILE " + (script.find(' ') == std::string::npos ? script : quote(script));
}

bool rehearsal::run_scripts(std::string& why) {
    std::string names;
    for (const std::string& script : options_.scripts) names += (names.empty() ? "" : ", ") + script;
    progress("Running " + names + " on the copy:\n");
    phase_session phase(stdout);
    {
        // Selected as the scripts would select it, without a word: the
        // copy, and the system when the scripts select none.
        FILE* quiet = std::fopen("/dev/null", "w");
        if (!quiet) {
            why = "cannot open /dev/null";
            return false;
        }
        bool ok;
        {
            ss_output_switch silent(quiet);
            ok = phase.run(manager_line(copy_.address(), copy_user, &copy_password_), why) &&
                 (!selection_.system.empty() || phase.run("SELECT SYSTEM " + quote(system_), why));
        }
        std::fclose(quiet);
        if (!ok) return false;
    }
    watched.commands = 0;
    watched.failures.clear();
    // Every SELECT MANAGER of the scripts selects the copy.
    ss_set_manager_stand_in(copy_.address().c_str(), copy_user, copy_password);
    std::vector<std::string> lines = {"talo"};
    for (const std::string& script : options_.scripts) lines.push_back(file_line(script));
    std::vector<char*> argv;
    for (std::string& line : lines) argv.push_back(line.data());
    input_source = input_invoke_line;
    ss_commands_from_invoke_line(phase.pb(), static_cast<int>(argv.size()), argv.data());
    ss_set_manager_stand_in(nullptr, nullptr, nullptr);
    settle();
    std::fflush(ss_out());
    commands_ = watched.commands;
    failures_ = watched.failures;
    if (phase.interrupted()) {
        why = "interrupted";
        return false;
    }
    return true;
}

bool rehearsal::recapture(std::string& why) {
    EMClientAPISetReadOnly(1);
    phase_session phase(log());
    bool ok = phase.run("SET OPTIONS NOCOMMAND_DELAY ON_ERROR=HALT_ON_ERROR", why) &&
              phase.run(manager_line(copy_.address(), copy_user, &copy_password_), why);
    // A system the scripts deleted is no longer there to capture.
    std::set<std::string> present;
    if (ok) {
        ss_reply systems = ss_read(phase.pb(), kind_system, "", "");
        _object_info* list = nullptr;
        ok = systems && ss_tokens_to_objects(phase.pb(), kind_system, systems.tokens(), &list) == 0;
        for (const _object_info* entry = list; entry; entry = entry->next)
            if (entry->name) present.insert(entry->name);
        ss_release_list(list);
        ss_release_working_mem(phase.pb());
        if (!ok) {
            settle();
            why = "reading the copy's systems failed: " + message_of(phase.tee().since_mark());
        }
    }
    for (size_t i = 0; ok && i < before_.size(); ++i) {
        if (!present.count(before_[i].name)) continue;
        captured_system system;
        system.name = before_[i].name;
        system.capture = folder_ / ("after_" + std::to_string(i + 1) + ".txt");
        progress("Capturing " + system.name + " from the copy ... ");
        ok = phase.run("SELECT SYSTEM " + quote(system.name), why) &&
             phase.run("CAPTURE CONFIGURATION " + quote(system.capture), why);
        progress(ok ? "done\n" : "failed\n");
        if (ok) after_.push_back(std::move(system));
    }
    EMClientAPISetReadOnly(0);
    return ok;
}

// Reads the step files of captures into one state.
bool read_captures(const std::vector<captured_system>& systems, ss_script_state& state, std::string& why) {
    for (const captured_system& system : systems)
        for (const std::string& file : ss_capture_files(system.capture))
            if (!state.read(file, why)) return false;
    return true;
}

int rehearsal::run() {
    std::printf("\n\nTALO Build %s for veltra quillon dorn %s\n", ss_build_number, ss_interface_version);
    std::fflush(stdout);
    std::vector<char*> scripts;
    for (std::string& script : options_.scripts) {
        if (!quotable(script)) return not_made("reading the scripts", "a script name with a quote: " + script);
        scripts.push_back(script.data());
    }
    // A script that does not parse is not worth a copy.
    if (ss_check_main(static_cast<int>(scripts.size()), scripts.data()) != 0)
        return not_made("checking the scripts", "faulty lines, named above");
    {
        _parseblk* pb = ss_session_create();
        selection_ = scan_selection(options_.scripts);
        ss_session_destroy(pb);
    }
    std::string why;
    if (!choose_source(why)) return not_made("choosing what to copy", why);
    if (!folder_.create("talo-rehearsal", why)) return not_made("making a private folder", why);
    // The legacy session file of the rehearsal is its own.
    EMClientAPISetPersistFileName((folder_ / "session.txt").c_str());
    EMClientAPITNGSetBlockMode(1);
    ss_interrupt_scope interrupts;

    std::string names;
    for (const std::string& script : options_.scripts) names += (names.empty() ? "" : ", ") + script;
    progress("Rehearsal of " + names + " on a copy of " + system_ + "\n");
    auto start = clock_type::now();
    double capture_time = 0, copy_time = 0;
    std::string scenario = folder_ / "copy.json";
    if (!options_.scenario.empty()) {
        // The scenario is read as any file TALO opens: a regular file, not
        // through a symbolic link; the simulator is given a private copy.
        const char* reason = "";
        FILE* file = ss_open_for_reading(options_.scenario.c_str(), &reason);
        if (!file) return not_made("reading the scenario", "Open of " + options_.scenario + " failed, " + reason);
        std::string text;
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
        bool read_ok = !std::ferror(file);
        std::fclose(file);
        if (!read_ok) return not_made("reading the scenario", options_.scenario + " could not be read");
        if (!folder_.write_file("copy.json", text, why)) return not_made("writing the copy's scenario", why);
        if (!start_copy(scenario, why)) return not_made("starting the copy", why);
        copy_time = seconds_since(start);
        start = clock_type::now();
        if (!capture(copy_.address(), copy_user, &copy_password_, "the copy", false, before_, why))
            return not_made("capturing " + system_ + " from the copy", why);
        capture_time = seconds_since(start);
    } else {
        if (!capture(manager_, user_, has_password_ ? &password_ : nullptr, manager_, true, before_, why))
            return not_made("capturing " + system_ + " from " + manager_, why);
        capture_time = seconds_since(start);
        start = clock_type::now();
        if (!folder_.write_file("copy.json", copy_scenario(before_), why))
            return not_made("writing the copy's scenario", why);
        if (!start_copy(scenario, why)) return not_made("starting the copy", why);
        if (!replay(why)) return not_made("replaying the capture into the copy", why);
        copy_time = seconds_since(start);
    }

    start = clock_type::now();
    if (!run_scripts(why)) return not_made("running " + names + " on the copy", why);
    double run_time = seconds_since(start);
    start = clock_type::now();
    progress("\n\n");
    if (!recapture(why)) return not_made("capturing the copy", why);
    double recapture_time = seconds_since(start);

    start = clock_type::now();
    ss_script_state states[2];
    {
        _parseblk* pb = ss_session_create();
        bool read_ok = read_captures(before_, states[0], why) && read_captures(after_, states[1], why);
        ss_session_destroy(pb);
        if (!read_ok) return not_made("reading the captures", why);
    }
    std::vector<ss_plan_change> plan = ss_plan(states[0], states[1]);
    double plan_time = seconds_since(start);

    if (!failures_.empty()) {
        progress("\nFailed on the copy:\n");
        for (const failure& f : failures_) progress((f.where.empty() ? "" : f.where + ": ") + f.message + "\n");
    }
    progress(plan.empty() ? "\nChange plan: no change\n" : "\nChange plan:\n");
    progress(ss_plan_text(plan));
    size_t added = 0, removed = 0, changed = 0;
    for (const ss_plan_change& c : plan) (c.op == '+' ? added : c.op == '-' ? removed : changed) += 1;
    std::printf("\nRehearsal: %ld command%s run, %zu failed; %zu added, %zu removed, %zu changed\n", commands_,
                commands_ == 1 ? "" : "s", failures_.size(), added, removed, changed);
    std::fflush(stdout);
    if (json_out) {
        std::fputs(ss_plan_json_lines(plan).c_str(), json_out);
        ss_json failed = ss_json::array();
        for (const failure& f : failures_)
            failed.push_back({{"where", ss_json_string(f.where)}, {"message", ss_json_string(f.message)}});
        ss_json summary = {{"made", true},      {"commands", commands_}, {"failed", std::move(failed)},
                           {"added", added},    {"removed", removed},    {"changed", changed}};
        std::fputs(ss_json_line({{"summary", std::move(summary)}}).c_str(), json_out);
        std::fflush(json_out);
    }
    std::fprintf(stderr, "talo: rehearsal times: capture %.2f s, copy %.2f s, run %.2f s, re-capture %.2f s, plan %.2f s\n",
                 capture_time, copy_time, run_time, recapture_time, plan_time);
    if (log_) std::fclose(log_);
    log_ = nullptr;
    return failures_.empty() ? 0 : 1;
}

}  // namespace

int ss_rehearse_main(int count, char** args) {
    rehearsal_options options;
    std::string error;
    if (!parse_options(count, args, options, error)) {
        std::fprintf(stderr, "talo: --rehearse: %s\n%s", error.c_str(), usage);
        return 2;
    }
    // As JSON, the plan and the summary are the standard output's; the
    // account of the rehearsal as it goes goes to the standard error.
    if (ss_json_output()) {
        std::fflush(stdout);
        int own = ::dup(STDOUT_FILENO);
        json_out = own < 0 ? nullptr : ::fdopen(own, "w");
        if (!json_out || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            std::fputs("talo: --rehearse: cannot set the output apart\n", stderr);
            return 2;
        }
    }
    rehearsal r(std::move(options));
    int status = r.run();
    if (json_out) std::fclose(json_out);
    json_out = nullptr;
    return status;
}
