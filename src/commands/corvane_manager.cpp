/*
 * Selects the management server for the session and reports it. The name, username and password
 * words copy their text into the session state. The dispatcher then applies any manager_stand_in,
 * fills in missing credentials, clears the previous selection and stores the server name with a
 * port. SHOW MANAGER prints what is held.
 */
#include "corvane_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "corvane_catalogue.h"
#include "corvane_credentials.h"
#include "corvane_memory.h"
#include "corvane_names.h"
#include "corvane_selection.h"
#include "corvane_visible.h"

namespace {
// Appended only when the name holds no colon: mgr becomes mgr:12301.
constexpr char default_manager_port[] = ":12301";

struct stand_in {
    std::string address, user, password;
};
std::optional<stand_in> manager_stand_in;

void replace_text(char*& field, const std::string& value) {
    ss_release_text(field);
    field = ss_copy_string(value.c_str());
}
// What the line left out, from the credentials file, the environment or,
// for the password, the terminal; what is still missing stays missing.
// Non-zero when the prompt was interrupted.
int find_credentials(session_state* s) {
    // Credentials are looked up by the manager name as typed, before any port is added.
    const std::string manager = s->object_name ? s->object_name : "";
    std::optional<ss_credential> found = ss_credentials_for(manager, s->user_name);
    // The username comes from the credentials file's entry first, then from a non-empty TALO_USER;
    // with neither, nothing more is looked up, the password included.
    if (!s->user_name) {
        const char* from_environment = std::getenv("TALO_USER");
        if (found)
            replace_text(s->user_name, found->user);
        else if (from_environment && *from_environment)
            replace_text(s->user_name, from_environment);
        else
            return 0;
        // A user from the environment may still have a line of its own.
        if (!found) found = ss_credentials_for(manager, s->user_name);
    }
    if (s->user_password) return 0;
    if (found) {
        replace_text(s->user_password, found->password);
        return 0;
    }
    // Any TALO_PASSWORD that is set is taken, even an empty one; only without it is the terminal
    // prompt used.
    if (const char* from_environment = std::getenv("TALO_PASSWORD")) {
        replace_text(s->user_password, from_environment);
        return 0;
    }
    std::string typed;
    bool interrupted = false;
    if (ss_prompt_password(typed, interrupted)) {
        replace_text(s->user_password, typed);
        // The typed copy is overwritten once the state holds its own copy.
        std::fill(typed.begin(), typed.end(), '\0');
        return 0;
    }
    // A prompt that gives nothing leaves the password missing and returns 0, and the dispatcher
    // then reports it; only an interruption returns 1.
    return interrupted ? 1 : 0;
}
}  // namespace

void ss_set_manager_stand_in(const char* address, const char* user, const char* password) {
    // A missing user or password becomes empty text rather than staying absent.
    if (address)
        manager_stand_in = stand_in{address, user ? user : "", password ? password : ""};
    else
        manager_stand_in.reset();
}

int ss_select_manager_name(_parseblk* pb) {
    ss_validate_and_copy_name(pb, &pb->state->object_name);
    pb->state->dispatch = ss_select_manager_dispatch;
    return 0;
}

int ss_select_manager_username(_parseblk* pb) {
    ss_validate_and_copy_name(pb, &pb->state->user_name);
    return 0;
}

int ss_select_manager_password(_parseblk* pb) {
    ss_validate_and_copy_name(pb, &pb->state->user_password);
    return 0;
}

int ss_select_manager_dispatch(_parseblk* pb) {
    session_state* s = pb->state;
    // manager_stand_in replaces the typed host and any typed credentials.
    if (manager_stand_in) {
        std::fprintf(ss_out(), "\nRehearsal: the copy stands in for %s",
                     ss_visible(s->object_name ? s->object_name : "").c_str());
        replace_text(s->object_name, manager_stand_in->address);
        replace_text(s->user_name, manager_stand_in->user);
        replace_text(s->user_password, manager_stand_in->password);
    }
    if (!s->user_name || !s->user_password) {
        if (int status = find_credentials(s); status != 0) return status;
    }
    if (!s->user_name) {
        std::fputs("\nError: Username must be specified on SELECT MANAGER", ss_out());
        return 1;
    }
    if (!s->user_password) {
        std::fputs("\nError: Password must be specified on SELECT MANAGER", ss_out());
        return 1;
    }
    // These run only once both credentials are present; a select that fails before this point
    // never reaches them.
    ss_no_manager_selected(pb);
    ss_no_cell_selected(pb);
    std::string name = s->object_name ? s->object_name : "";
    if (name.find(':') == std::string::npos) name += default_manager_port;
    s->manager_name = ss_copy_string(name.c_str());
    return 0;
}

int ss_show_manager_dispatch(_parseblk* pb) {
    session_state* s = pb->state;
    if (ss_check_manager_set(pb) != 0) return 1;
    std::fprintf(ss_out(), "\nManager IP address %s", s->manager_name);
    if (s->user_name)
        std::fprintf(ss_out(), "\nUsername: %s, %spassword specified", s->user_name, s->user_password ? "" : "no ");
    else
        std::fputs("\nNo username or password specified", ss_out());
    return 0;
}
