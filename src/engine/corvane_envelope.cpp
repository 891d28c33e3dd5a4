/*
 * Builds the HTTP text of a management request in one of two envelope forms, into either the
 * session state's fixed buffer or an ss_request's own string. Each form is written once as a
 * template over a target type; session_target and ss_request_target supply the same small set of
 * calls (reset, append, size, length field, sentence queue, operation name, credentials). A
 * request is made in order: the header resets the text, writes a Content-Length placeholder and
 * stores the operation name; the sentence writer drains the queue; the trailer closes the
 * operation tag and fills in the length.
 */
#include "corvane_envelope.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "corvane_memory.h"
#include "corvane_namespace.h"
#include "corvane_sentence.h"

namespace {
const char ss_module[] = "corvane_envelope";

// The four zeros are overwritten by finish_request; content_length_digits must equal their count,
// since both the field offset and the right-alignment of the digits use it.
const char content_length_line[] = "Content-Length: 0000\n";
constexpr size_t content_length_digits = 4;

// A null manager, user or password becomes empty text, so strlen in append never sees a null
// pointer.
const char* or_empty(const char* text) { return text ? text : ""; }

// Where a request is built: the command's own, in the session state's fixed
// buffer, or a request of its own (ss_request). The envelope forms below are
// written once, for both.
struct session_target {
    _parseblk* pb;

    session_state* s() const { return pb->state; }
    void reset() {
        s()->soap_length = 0;
        s()->soap_buffer[0] = '\0';
        s()->content_length_field = nullptr;
    }
    void append(const char* text, size_t length) {
        session_state* st = s();
        // Length is compared with the room left rather than added to soap_length, so the test
        // cannot wrap: with soap_length 10 below the limit, a 10-character piece fits exactly and
        // an 11-character one ends the program. The NUL then lands at index ss_soap_max_length at
        // most, the buffer's one spare byte.
        if (st->soap_length > ss_soap_max_length || length > ss_soap_max_length - st->soap_length) {
            std::fputs("\nError: SOAP buffer exceeded when building SOAP command", ss_out());
            ss_fatal_exit();
        }
        std::memcpy(st->soap_buffer + st->soap_length, text, length);
        st->soap_length += static_cast<uint32_t>(length);
        st->soap_buffer[st->soap_length] = '\0';
    }
    size_t size() const { return s()->soap_length; }
    // A raw pointer is safe to keep here because soap_buffer is fixed and never moves.
    void set_length_field(size_t at) { s()->content_length_field = s()->soap_buffer + at; }
    char* length_field() { return s()->content_length_field; }
    _soap_sent_info** sentences() { return &s()->sentences; }
    void set_operation(const char* operation) {
        ss_deallocate_mem(s()->soap_command, ss_module, __LINE__);
        s()->soap_command = ss_copy_string(operation);
    }
    const char* operation() const { return or_empty(s()->soap_command); }
    void end_operation() { ss_release_text(s()->soap_command); }
    const char* manager() const { return s()->manager_name; }
    const char* user() const { return s()->user_name; }
    const char* password() const { return s()->user_password; }
};

}  // namespace

// A request of its own: the same forms into its own growable text.
struct ss_request_target {
    // Declared outside the unnamed namespace so that it is the struct ss_request names as its
    // friend, which gives it the private members used below.
    ss_request& r;

    void reset() {
        r.text_.clear();
        r.length_field_ = std::string::npos;
    }
    void append(const char* text, size_t length) { r.text_.append(text, length); }
    size_t size() const { return r.text_.size(); }
    void set_length_field(size_t at) { r.length_field_ = at; }
    // A pointer into text_ may be used only after the last append, because any append can move the
    // string's storage; finish_request fetches it just so.
    char* length_field() { return r.length_field_ == std::string::npos ? nullptr : r.text_.data() + r.length_field_; }
    _soap_sent_info** sentences() { return &r.sentences_; }
    void set_operation(const char* operation) { r.operation_ = operation; }
    const char* operation() const { return r.operation_.c_str(); }
    void end_operation() { r.operation_.clear(); }
    const char* manager() const { return r.session_->manager_name; }
    const char* user() const { return r.session_->user_name; }
    const char* password() const { return r.session_->user_password; }
};

namespace {

// Target is any type with the calls session_target and ss_request_target both provide; nothing
// else is required of it.
template <class Target>
void append(Target& t, const char* text) {
    t.append(text, std::strlen(text));
}

template <class Target>
void start_request(Target& t, const char* request_line) {
    // Reset drops any earlier text and forgets an earlier length field, so every header starts a
    // new request.
    t.reset();
    append(t, request_line);
    append(t, "Host:");
    append(t, or_empty(t.manager()));
    append(t, "\n");
}

// Appends the length line and remembers where its four zeros are.
template <class Target>
void content_length(Target& t) {
    size_t line_start = t.size();
    append(t, content_length_line);
    // The line is 21 characters, ending in four zeros and a line end, so the field is line_start +
    // 21 - 4 - 1 = line_start + 16, the first zero after "Content-Length: ".
    t.set_length_field(line_start + (sizeof content_length_line - 1) - content_length_digits - 1);
}

template <class Target>
void replace_sentence(Target& t, const char* name, const char* value) {
    // Sentences go onto the target's queue, not into the text; they reach the text only when
    // write_sentences runs between header and trailer.
    ss_queue_sentence(t.sentences(), name, value, value ? static_cast<uint32_t>(std::strlen(value)) : 0, true, false);
}

// One sentence line goes straight into the request text piece by piece, so
// no value is too long to compose; only the request limit applies.
template <class Target>
void write_sentences(Target& t, const char* open_tail) {
    _soap_sent_info** head = t.sentences();
    for (const _soap_sent_info* sentence = *head; sentence; sentence = sentence->next) {
        append(t, "<");
        append(t, sentence->name);
        append(t, open_tail);
        append(t, sentence->value);
        append(t, "</");
        append(t, sentence->name);
        append(t, ">\n");
    }
    // The queue is released and emptied once written, so a second call writes nothing and the next
    // request starts with no leftover sentences.
    ss_deallocate_soap_sentences(*head);
    *head = nullptr;
}

// The end of every trailer: the whole text length goes into the length
// field (four digits right-aligned; five take the blank before it as well,
// "Length:12345", so the line end stays and the reader's "digits after
// optional blanks" rule still holds), and the operation name, needed only
// between header and trailer, is released.
template <class Target>
void finish_request(Target& t) {
    // A null field (no header has run on this target) leaves the text unchanged.
    if (char* field = t.length_field()) {
        char digits[16];
        // A 532-character text gives " 532", copied over all four zeros; 12345 gives five
        // characters, copied from one before the field, over the blank. The count is the whole
        // text as it stands, request line and headers included.
        int count = std::snprintf(digits, sizeof digits, "%4zu", t.size());
        std::memcpy(field + content_length_digits - count, digits, static_cast<size_t>(count));
    }
    t.end_operation();
}

template <class Target>
void close_operation(Target& t, const char* open_tag) {
    append(t, open_tag);
    // The name stored by the header; if no header ran, it is empty and the closing tag has no
    // name.
    append(t, t.operation());
    append(t, ">\n");
}

template <class Target>
void legacy_header(Target& t, const char* operation, const char* type) {
    start_request(t, "POST /ResEltTslPyrite/Fenn HTTP/1.1\n");
    append(t, "Content-Type: text/SOAP\n");
    content_length(t);
    append(t, "SOAP Action:\"");
    append(t, operation);
    append(t, "\"\n");
    append(t, "\n");
    append(t, "<SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\">\n");
    append(t, "<SOAP:Body=tessel-brindle:qxapi.v1>\n");
    append(t, "<m:");
    append(t, operation);
    append(t, " xmlns:m=\"FENN-URI\">\n");
    // In the legacy form the type and credentials travel as queued sentences; the version-3 form
    // writes the credentials into the text directly.
    replace_sentence(t, "Type", type);
    replace_sentence(t, "UserName", t.user());
    replace_sentence(t, "UserPassword", t.password());
    // Kept only until the trailer writes the closing tag; finish_request then releases it.
    t.set_operation(operation);
}

template <class Target>
void legacy_trailer(Target& t) {
    close_operation(t, "</m:");
    append(t, "</SOAP:Body>\n");
    append(t, "</SOAP:Envelope>\n");
    finish_request(t);
}

template <class Target>
void v3_header(Target& t, const char* operation) {
    start_request(t, "POST /ResEltTslPyrite/XMLIntr HTTP/1.1\n");
    append(t, "Content-Type: text/SOAP\n");
    append(t, "SOAPAction:'urn:VELTRA-Kestrel:BridgeXMLInterface.v3'\n");
    // Here the length line follows SOAPAction, and two line ends follow it, unlike the legacy
    // order.
    content_length(t);
    append(t, "\n");
    append(t, "\n");
    append(t, "<Envelope xmlns='");
    append(t, ss_vendor_namespace_v32);
    append(t, "'>\n");
    for (const char* line :
         {"<Header>", "<version>3.2</version>", "<application>", "<hostip>111.111.111.111</hostip>",
          "<hostname>notspecified</hostname>", "<applicationname>TALO</applicationname>",
          "<applicationtype>0a</applicationtype>", "</application>",
          "<tracerequest>always</tracerequest>", "<disablevalidation/>", "</Header>", "<Body>"}) {
        append(t, line);
        append(t, "\n");
    }
    append(t, "<username>");
    append(t, or_empty(t.user()));
    append(t, "</username>\n");
    append(t, "<userpassword>");
    append(t, or_empty(t.password()));
    append(t, "</userpassword>\n");
    append(t, "<NsaServerOperation>\n");
    append(t, "<");
    append(t, operation);
    append(t, ">\n");
    t.set_operation(operation);
}

template <class Target>
void v3_trailer(Target& t) {
    close_operation(t, "</");
    append(t, "</NsaServerOperation>\n");
    append(t, "</Body>\n");
    append(t, "</Envelope>\n");
    finish_request(t);
}

// The session target only wraps pb, so each entry point makes a fresh one and all state lives in
// the session.
session_target of(_parseblk* pb) { return {pb}; }
}  // namespace

// Appends without a reset; a text that would outgrow the buffer ends the program as in
// session_target::append.
void ss_move_to_soap(_parseblk* pb, const char* text) {
    session_target t = of(pb);
    append(t, text);
}

void ss_move_to_soap_new(_parseblk* pb, const char* text) {
    session_target t = of(pb);
    append(t, text);
    append(t, "\n");
}

void ss_soap_header(_parseblk* pb, const char* operation, const char* type) {
    session_target t = of(pb);
    legacy_header(t, operation, type);
}

void ss_write_soap_sentences(_parseblk* pb) {
    session_target t = of(pb);
    write_sentences(t, " xsd:type=\"string\">");
}

void ss_soap_trailer(_parseblk* pb) {
    session_target t = of(pb);
    legacy_trailer(t);
}

void ss_soap_header_V3(_parseblk* pb, const char* operation) {
    session_target t = of(pb);
    v3_header(t, operation);
}

void ss_write_soap_sentences_V3(_parseblk* pb) {
    session_target t = of(pb);
    write_sentences(t, ">");
}

void ss_soap_trailer_V3(_parseblk* pb) {
    session_target t = of(pb);
    v3_trailer(t);
}

// The session is only pointed to: manager and credentials are read through it when a header is
// built, so it must outlive the request.
ss_request::ss_request(const session_state* session) : session_(session) {}

// Frees sentences that were queued but never written out.
ss_request::~ss_request() { ss_deallocate_soap_sentences(sentences_); }

void ss_request::replace(const char* name, const char* value) {
    ss_queue_sentence(&sentences_, name, value, value ? static_cast<uint32_t>(std::strlen(value)) : 0, true, false);
}

// Differs from replace only in the last argument passed to ss_queue_sentence.
void ss_request::replace_V3(const char* name, const char* value) {
    ss_queue_sentence(&sentences_, name, value, value ? static_cast<uint32_t>(std::strlen(value)) : 0, true, true);
}

void ss_request::header(const char* operation, const char* type) {
    ss_request_target t{*this};
    legacy_header(t, operation, type);
}

void ss_request::write_sentences() {
    // The call on the next line is qualified because the member name write_sentences hides the
    // namespace-scope template inside this class.
    ss_request_target t{*this};
    ::write_sentences(t, " xsd:type=\"string\">");
}

void ss_request::trailer() {
    ss_request_target t{*this};
    legacy_trailer(t);
}

void ss_request::header_V3(const char* operation) {
    ss_request_target t{*this};
    v3_header(t, operation);
}

void ss_request::write_sentences_V3() {
    ss_request_target t{*this};
    ::write_sentences(t, ">");
}

void ss_request::trailer_V3() {
    ss_request_target t{*this};
    v3_trailer(t);
}
