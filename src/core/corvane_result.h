// Where a command's result goes as data when a program reads the run (the
// JSON output): the replies and figures a command would print, handed over
// as they are instead. With no sink installed every call here says "not
// wanted" and commands print as they always have.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

struct _token_info;

class ss_result_sink {
public:
    virtual ~ss_result_sink() = default;
    // The result is a list: what follows are its members, in order.
    virtual void list() = 0;
    // One reply as an object (or, inside a list, one member).
    virtual void tree(const _token_info* root) = 0;
    // A member made of a few named values (a list row TALO holds itself).
    virtual void row(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) = 0;
    // One figure of the result object.
    virtual void field(std::string_view name, std::string_view text) = 0;
    virtual void field(std::string_view name, std::int64_t number) = 0;
    virtual void field(std::string_view name, bool truth) = 0;
    // A literal is text, not a truth value.
    void field(std::string_view name, const char* text) { field(name, std::string_view(text)); }
};

// The sink of the command running now, or null: print as text.
ss_result_sink* ss_result();
void ss_set_result(ss_result_sink* sink);

// Null while a command's output must stay text whatever the run's mode (a
// regression replay compares text): restores the sink at the end of scope.
class ss_result_pause {
public:
    ss_result_pause() : saved_(ss_result()) { ss_set_result(nullptr); }
    ~ss_result_pause() { ss_set_result(saved_); }
    ss_result_pause(const ss_result_pause&) = delete;
    ss_result_pause& operator=(const ss_result_pause&) = delete;

private:
    ss_result_sink* saved_;
};
