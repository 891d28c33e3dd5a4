// The parse block and session state record: the two records every action
// and dispatch routine receives, with the session flags and parse statuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "corvane_object_info.h"
#include "corvane_output.h"

struct _object_info;
struct _token_info;
struct _soap_sent_info;
struct session_state;

// Bits of session_state::session_flags.
inline constexpr uint32_t exit_requested = 0x01;
inline constexpr uint32_t debug_dump = 0x02;
inline constexpr uint32_t stop_on_error = 0x04;
inline constexpr uint32_t exit_without_pause = 0x08;
inline constexpr uint32_t stopped_on_error = 0x10;
inline constexpr uint32_t regression_create = 0x20;
inline constexpr uint32_t regression_test = 0x40;
// An interrupt failed a command: the command files and the invocation line
// stop; the keyboard goes on after SIGINT, and SIGTERM ends the run.
inline constexpr uint32_t stopped_by_interrupt = 0x80;
inline constexpr uint32_t terminate_requested = 0x100;

// Bits of session_state::command_flags.
inline constexpr uint8_t show_full = 0x01;
inline constexpr uint8_t request_succeeded = 0x02;
inline constexpr uint8_t request_failed = 0x04;

// Results of ss_parse.
enum : int {
    parse_ok = 0,
    parse_action_failed = 1,
    parse_help_shown = 2,
    parse_token_not_found = 3,
    parse_ambiguous = 4,
    parse_incomplete = 5,
    parse_syntax_error = 6,
    parse_no_resources = 7,
};

// Where commands come from (input_source).
enum : int {
    input_none = 0,
    input_keyboard = 1,
    input_command_file = 2,
    input_invoke_line = 3,
};

constexpr int ss_object_kinds = kind_count;
constexpr size_t ss_soap_buffer_size = 30000;
constexpr int ss_max_numbers = 20;

struct _parseblk {
    char* command_start;
    char* cursor;
    uint32_t remaining;
    uint32_t number;
    uint32_t number_count;
    uint32_t number_list[ss_max_numbers];
    uint32_t string_length;
    char* string_value;  // points into the command text, not terminated
    session_state* state;
    // When set, told of every entry the parser matches, with the value it
    // took for it (null when none): how a reader of scripts learns what a
    // line says in the language's own terms, without running it.
    void (*observe)(void* context, const struct _kw_desc* entry, const char* value, uint32_t length);
    void* observe_context;
};

using ss_routine = int (*)(_parseblk*);

// The session options (SET OPTIONS, SHOW OPTIONS), with their start values:
// written here and nowhere else. The error policy is the session flags'
// stop_on_error and exit_without_pause.
struct ss_options {
    uint32_t display_width = 80;  // DISPLAY_WIDTH
    uint32_t retry_minutes = 4;   // RETRIES, 0 for NORETRIES
    uint32_t command_delay = 10;  // COMMAND_DELAY, 0 for NOCOMMAND_DELAY
    uint8_t safe_delete = 1;      // SAFE_DELETE or NOSAFE_DELETE
};

struct session_state {
    // Persistent part: kept from command to command.
    uint32_t session_flags;
    _object_info* object_list;
    char* manager_name;
    char* cell_name;
    char* cell_id;
    char* user_name;
    char* user_password;
    char* fenn_flags;
    ss_options options;
    // Working part: zeroed before every command, from here to the end.
    uint32_t duplicate_name_count[ss_object_kinds];
    uint8_t command_flags;
    ss_routine dispatch;
    uint32_t soap_length;
    // SET OPTIONS: the options and session flags as the command will leave
    // them, applied only when the whole line parsed.
    ss_options staged_options;
    uint32_t staged_flags;
    _token_info* tokens;
    _soap_sent_info* sentences;
    char* label_path;
    char* object_name;
    char* new_name;
    char* soap_command;
    char* host_name;
    char* vdisk_name;
    char* dr_disk_group_name;
    uint8_t dr_storage_added;
    char* folder_name;
    char* dr_destination_name;
    char* remove_disk_name;
    char* source_name;
    char* content_length_field;  // points into soap_buffer
    char* storage_group_name;
    char* capture_file_name;
    char* capture_extension;  // points into capture_file_name
    char soap_buffer[ss_soap_buffer_size];
    char* response;  // owned by the client library's allocator (array delete)
};

constexpr size_t ss_working_state_offset = offsetof(session_state, duplicate_name_count);

// Where commands come from, for the whole session (input_none ... input_invoke_line).
extern int input_source;
