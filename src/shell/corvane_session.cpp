/*
 * Creates, resets and tears down the session record the parser works in, and parses single lines
 * in a separate scratch record without running them. ss_session_create allocates the parse block,
 * its state and an empty fenn_flags, and installs ss_parse_command and ss_parses_as_command as the
 * runner and checker hooks. Before each command ss_session_begin_command zeroes the working half;
 * afterwards ss_release_working_mem frees it. ss_session_destroy frees both halves and then runs
 * the leak test. ss_parse_in_scratch reuses one static record, sends output to a memory stream and
 * input to /dev/null, and collects each matched entry; ss_scratch_message turns a failed result
 * into one message.
 */
#include "corvane_session.h"

#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <initializer_list>

#include "corvane_command_hook.h"
#include "corvane_display.h"
#include "corvane_dispatch.h"
#include "corvane_kwt.h"
#include "corvane_parse.h"
#include "corvane_exchange.h"
#include "corvane_memory.h"
#include "corvane_loop.h"
#include "corvane_object.h"
#include "corvane_regression.h"
#include "corvane_seams.h"

namespace {
// Passed with __LINE__ to every allocation and release in this file, naming where each block was
// made.
const char ss_module[] = "corvane_session";

// Frees only the working-half texts, then the request memory. The kept texts (manager, cell, user,
// password, fenn_flags) are not in this list, so they survive from one command to the next. A null
// block or state is a no-op.
void release_working(_parseblk* pb) {
    if (!pb || !pb->state) return;
    session_state* s = pb->state;
    for (char** text : {&s->object_name, &s->new_name, &s->host_name, &s->vdisk_name,
                        &s->dr_disk_group_name, &s->folder_name, &s->remove_disk_name,
                        &s->dr_destination_name, &s->source_name, &s->label_path,
                        &s->storage_group_name, &s->capture_file_name})
        ss_release_text(*text);
    ss_release_request_mem(pb);
}
}  // namespace

_parseblk* ss_session_create() {
    ss_leak_init();
    input_source = input_none;

    auto* pb = static_cast<_parseblk*>(ss_allocate_mem(sizeof(_parseblk), ss_module, __LINE__));
    pb->state = static_cast<session_state*>(ss_allocate_mem(sizeof(session_state), ss_module, __LINE__));
    // One byte: room for just the terminating null of an empty text.
    pb->state->fenn_flags = static_cast<char*>(ss_allocate_mem(1, ss_module, __LINE__));
    pb->state->options = ss_options{};
    // These hooks are how the display, the command runner and the line checker reach the parser;
    // the checker is the scratch parse below.
    ss_set_display_ignore(ss_reg_ignore_token);
    ss_set_command_runner(ss_parse_command);
    ss_set_command_checker(ss_parses_as_command);
    return pb;
}

void ss_session_begin_command(_parseblk* pb) {
    session_state* s = pb->state;
    // Every field at or after ss_working_state_offset is working state and is cleared; fields
    // before it (selection, credentials, options) keep their values. The pointers cleared here are
    // dropped, not freed.
    std::memset(reinterpret_cast<char*>(s) + ss_working_state_offset, 0,
                sizeof(session_state) - ss_working_state_offset);
    // A parse that chooses no routine leaves this preset in place; ss_parse_in_scratch compares
    // against it to tell a complete command from a partial one.
    s->dispatch = ss_incomplete_command;
    s->label_path = static_cast<char*>(ss_allocate_mem(1, ss_module, __LINE__));
}

void ss_release_working_mem(_parseblk* pb) { release_working(pb); }

ss_scratch_parse ss_parse_in_scratch(const char* text) {
    // A private, writable copy that the parse block's cursor walks; the column below is measured
    // in it.
    std::string line(text);
    // One record for every parse, emptied each time but for its request
    // buffer, which no parse touches: a capture checks each line it writes.
    static const auto scratch = std::make_unique<session_state>();
    session_state* state = scratch.get();
    // Clears the record only up to soap_buffer, so that buffer keeps its contents between parses.
    std::memset(static_cast<void*>(state), 0, offsetof(session_state, soap_buffer));
    // Nulled on its own, so that no earlier reply is taken as belonging to this parse.
    state->response = nullptr;
    _parseblk pb{};
    pb.state = state;
    pb.cursor = line.data();
    pb.remaining = static_cast<uint32_t>(line.size());
    ss_session_begin_command(&pb);

    // What action routines print ("?" help, messages) is collected, not
    // shown; the one that asks for confirmation (DEBUG ARE_YOU_SURE) reads
    // an empty input rather than a line the person types next.
    static FILE* const nothing = std::fopen("/dev/null", "re");
    char* printed = nullptr;
    size_t printed_size = 0;
    // If open_memstream fails, output goes to the current ss_out() instead, and said ends up
    // empty.
    FILE* collected = open_memstream(&printed, &printed_size);
    FILE* caller_in = ss_input_stream();
    if (nothing) ss_set_input_stream(nothing);
    ss_scratch_parse outcome;
    pb.observe_context = &outcome.words;
    // Capture-less, so it converts to a plain function pointer; the vector travels through
    // observe_context.
    pb.observe = [](void* context, const _kw_desc* entry, const char* value, uint32_t length) {
        static_cast<std::vector<ss_scratch_parse::word>*>(context)->push_back(
            {entry, value != nullptr, value ? std::string(value, length) : std::string()});
    };
    {
        // The braces end the output switch before the memory stream is closed below.
        ss_output_switch collecting(collected ? collected : ss_out());
        outcome.status = ss_parse(Corvane_kwt, &pb);
    }
    // A caller reading from stdin is restored to the default (nullptr) rather than to an explicit
    // stdin.
    ss_set_input_stream(caller_in == stdin ? nullptr : caller_in);
    if (nothing) std::rewind(nothing);
    if (collected) std::fclose(collected);
    outcome.said = printed ? printed : "";
    std::free(printed);
    // Both conditions are needed: parse_ok with the preset dispatch still in place is a valid
    // prefix, not a whole command.
    outcome.complete = outcome.status == parse_ok && state->dispatch != ss_incomplete_command;
    outcome.dispatch = state->dispatch;
    outcome.gives_password = state->user_password != nullptr;
    // Counts from 1. For example, a parse that stops after "SHOW " (5 characters) gives column 6.
    outcome.column = static_cast<long>(pb.cursor - pb.command_start) + 1;
    release_working(&pb);
    // The scratch record keeps nothing between lines, so texts a SELECT line set, such as a
    // password, are freed here too.
    for (char** kept : {&state->manager_name, &state->cell_name, &state->cell_id, &state->user_name,
                        &state->user_password, &state->fenn_flags})
        ss_release_text(*kept);
    return outcome;
}

bool ss_parses_as_command(const char* text, std::string& message) {
    ss_scratch_parse parsed = ss_parse_in_scratch(text);
    if (parsed.complete) return true;
    message = ss_scratch_message(parsed);
    return false;
}

// Builds one line of text from the status; parse_ok only arrives here when no dispatch routine was
// chosen.
std::string ss_scratch_message(const ss_scratch_parse& parsed) {
    std::string message;
    switch (parsed.status) {
    case parse_ok:
    case parse_incomplete:
        message = "Incomplete command";
        break;
    case parse_action_failed: {
        // The routine's own words, without the caret it placed for an echo
        // that is not there.
        std::string kept;
        const std::string& said = parsed.said;
        // Example: said = "Error: Bad name\n      ^\n" keeps "Bad name". The caret line and blank
        // lines are skipped, and several kept lines are joined with single spaces.
        for (size_t at = 0; at < said.size();) {
            size_t end = said.find('\n', at);
            std::string piece = said.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? said.size() : end + 1;
            size_t first = piece.find_first_not_of(' ');
            if (first == std::string::npos || piece.compare(first, std::string::npos, "^") == 0) continue;
            // 7 is the length of "Error: ".
            if (piece.starts_with("Error: ")) piece.erase(0, 7);
            kept += (kept.empty() ? "" : " ") + piece;
        }
        message = kept.empty() ? "Refused by the command's own checks" : kept;
        break;
    }
    case parse_help_shown:
        message = "It would show help instead";
        break;
    case parse_syntax_error:
        // No echo to put a caret under: the column says where.
        message = "Syntax error at or near column " + std::to_string(parsed.column);
        break;
    default: {
        const char* text = ss_parse_status_text(parsed.status);
        message = text ? text : "Cannot be parsed";
        break;
    }
    }
    return message;
}

// The block itself is freed even when its state is null. The leak test runs last, so only blocks
// still tracked after all of this are reported.
void ss_session_destroy(_parseblk* pb) {
    if (pb && pb->state) {
        session_state* s = pb->state;
        release_working(pb);
        for (char** text : {&s->manager_name, &s->cell_name, &s->cell_id, &s->user_name,
                            &s->user_password, &s->fenn_flags})
            ss_release_text(*text);
        ss_release_objects(pb, 0);
        ss_deallocate_mem(s, ss_module, __LINE__);
    }
    ss_deallocate_mem(pb, ss_module, __LINE__);
    ss_leak_test();
}
