#include "corvane_json_text.h"

#include <vector>

#include "corvane_token.h"

namespace {

// How deep objects nest before deeper parts are kept at this depth.
constexpr int deepest = 64;

// The length of the valid UTF-8 sequence at `at`, or 0.
size_t utf8_length(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    unsigned long code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and what lies past Unicode are not valid.
    static const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

// Adds `value` under `key`: a key met again holds an array of its values.
ss_json& put(ss_json& object, const std::string& key, ss_json value) {
    auto found = object.find(key);
    if (found == object.end()) return object[key] = std::move(value);
    if (!found->is_array()) {
        ss_json both = ss_json::array();
        both.push_back(std::move(*found));
        *found = std::move(both);
    }
    found->push_back(std::move(value));
    return found->back();
}

// A new member of the list under `key`: a list is an array however many
// members it has.
ss_json& new_member(ss_json& object, const std::string& key) {
    ss_json& list = object[key];
    if (list.is_null()) list = ss_json::array();
    if (!list.is_array()) {
        ss_json both = ss_json::array();
        both.push_back(std::move(list));
        list = std::move(both);
    }
    list.push_back(ss_json::object());
    return list.back();
}

// A chain of tokens to read into `target`, or (rows) the rows hanging below
// a token, each read into an object of its own.
struct frame {
    const _token_info* token;
    ss_json* target;
    int depth;
    bool rows;
    std::string label;
};

}  // namespace

std::string ss_json_string(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        size_t length = utf8_length(bytes, at);
        if (length != 0) {
            out.append(bytes.substr(at, length));
            at += length;
            continue;
        }
        auto byte = static_cast<unsigned char>(bytes[at++]);
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
    return out;
}

ss_json ss_json_from_tree(const _token_info* root) {
    ss_json result = ss_json::object();
    if (!root) return result;
    // Each frame is done with before the one below it goes on, so a target
    // is never moved while a frame above still points at it.
    std::vector<frame> stack;
    stack.push_back({root, &result, 0, false, "Member"});
    while (!stack.empty()) {
        frame& top = stack.back();
        const _token_info* token = top.token;
        if (!token) {
            stack.pop_back();
            continue;
        }
        if (top.rows) {
            // One row: its chain goes into an object of its own (a
            // category's name, or a member of the list under the label).
            top.token = token->sub;
            ss_json* parent = top.target;
            const int depth = top.depth;
            const std::string label = top.label;
            ss_json* into = parent;
            if (depth < deepest && !token->category)
                into = &new_member(*parent, label);
            else if (depth < deepest && *token->category)
                into = &put(*parent, ss_json_string(token->category), ss_json::object());
            stack.push_back({token->next, into, depth + 1, false, label});
            continue;
        }
        top.token = token->next;
        if (token->array_label) top.label = ss_json_string(token->array_label);
        if (token->name) put(*top.target, ss_json_string(token->name), ss_json_string(token->value ? token->value : ""));
        if (token->sub) {
            frame below{token->sub, top.target, top.depth, true, top.label};
            stack.push_back(std::move(below));
        }
    }
    return result;
}

ss_json ss_json_messages(std::string_view printed) {
    ss_json messages = ss_json::array();
    while (!printed.empty()) {
        size_t end = printed.find('\n');
        std::string_view line = printed.substr(0, end);
        printed = end == std::string_view::npos ? std::string_view() : printed.substr(end + 1);
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        if (line == "^") continue;  // the caret under an echoed command no one sees here
        constexpr std::string_view error = "Error: ";
        if (line.substr(0, error.size()) == error) line.remove_prefix(error.size());
        messages.push_back(ss_json_string(line));
    }
    return messages;
}

std::string ss_json_line(const ss_json& value) {
    return value.dump(-1, ' ', true, ss_json::error_handler_t::replace) + "\n";
}
