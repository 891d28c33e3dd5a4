// Turning what TALO holds as text into JSON values: a reply's token tree
// into an object (property names as the reply spells them, values as
// strings exactly as received), a command's printed text into its
// messages, and any bytes into a string JSON can carry.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

struct _token_info;

using ss_json = nlohmann::ordered_json;

// The bytes as a JSON string value: valid UTF-8 is kept, each byte that is
// not is read as the character of that number (U+0000 to U+00FF), so
// nothing is lost and the dump (ASCII only) escapes it as \u00XX.
std::string ss_json_string(std::string_view bytes);

// The tree as one object. Categories become nested objects, array rows
// arrays of objects under their label; a name given more than once holds
// an array of its values, in order. Nesting deeper than a fixed limit is
// kept at that limit, so the writer never follows the reply's depth.
ss_json ss_json_from_tree(const _token_info* root);

// A command's printed text as its messages: one per line that holds
// anything but blanks and a caret, trimmed, without "Error: ".
ss_json ss_json_messages(std::string_view printed);

// One line of JSON Lines: ASCII only, whatever the values hold.
std::string ss_json_line(const ss_json& value);
