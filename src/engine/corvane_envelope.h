// Request envelopes: the HTTP request text built in the session state's
// soap_buffer, in the legacy form (/ResEltTslPyrite/Fenn) and the version-3
// form (/ResEltTslPyrite/XMLIntr). Order: header, sentence writer, trailer.
#pragma once

#include <string>

#include "corvane_state.h"

// Longest request text; the buffer keeps one more character for the NUL.
constexpr uint32_t ss_soap_max_length = ss_soap_buffer_size - 1;

// Appends to soap_buffer. A request that would outgrow the buffer ends the
// program (nothing of it is sent).
void ss_move_to_soap(_parseblk* pb, const char* text);
void ss_move_to_soap_new(_parseblk* pb, const char* text);  // text and "\n"

// Legacy form: "Get", "Create", "Copy", "Set", "Delete".
void ss_soap_header(_parseblk* pb, const char* operation, const char* type);
void ss_write_soap_sentences(_parseblk* pb);
void ss_soap_trailer(_parseblk* pb);

// Version-3 form: "getproperties", "createobject", "setproperties", "deleteobject".
void ss_soap_header_V3(_parseblk* pb, const char* operation);
void ss_write_soap_sentences_V3(_parseblk* pb);
void ss_soap_trailer_V3(_parseblk* pb);

struct _soap_sent_info;

// A request of its own, built apart from the command's (a read made while a
// command's change is being queued): its own sentence queue and a growable
// text, in the same forms. The manager and credentials are the session's.
class ss_request {
public:
    explicit ss_request(const session_state* session);
    ~ss_request();
    ss_request(const ss_request&) = delete;
    ss_request& operator=(const ss_request&) = delete;

    // The plain and the _V3 replace of the command's queue.
    void replace(const char* name, const char* value);
    void replace_V3(const char* name, const char* value);

    void header(const char* operation, const char* type);
    void write_sentences();
    void trailer();
    void header_V3(const char* operation);
    void write_sentences_V3();
    void trailer_V3();

    const std::string& text() const { return text_; }

private:
    friend struct ss_request_target;
    const session_state* session_;
    std::string text_;
    _soap_sent_info* sentences_ = nullptr;
    std::string operation_;
    size_t length_field_ = std::string::npos;
};
