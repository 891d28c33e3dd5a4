// Request text as the server receives it: sentence order, both envelope
// forms, the length field and the buffer limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "corvane_envelope.h"
#include "corvane_memory.h"
#include "corvane_sentence.h"
#include "session_fixture.h"

namespace {

// Every test gets a manager name, user name and password, so each request carries a Host line and
// the credentials. Legacy requests carry them as UserName and UserPassword sentences; version 3
// requests carry them in the username and userpassword elements of the header.
class EnvelopeTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        pb->state->manager_name = ss_copy_string("array01:12301");
        pb->state->user_name = ss_copy_string("admin");
        pb->state->user_password = ss_copy_string("secret");
    }

    // The text is cut at soap_length, the length the builder recorded, and not at the first NUL. A
    // request whose recorded length is wrong therefore fails the comparison instead of hiding.
    std::string request() const { return std::string(pb->state->soap_buffer, pb->state->soap_length); }

    // Header, queued sentences, trailer: the same order a command uses. Writing empties the queue
    // (see HostListRequestIsExact), so each call sends only what was queued since the last one.
    std::string legacy(const char* operation, const char* type) {
        ss_soap_header(pb, operation, type);
        ss_write_soap_sentences(pb);
        ss_soap_trailer(pb);
        return request();
    }

    // The version 3 counterpart of legacy(). The credentials sit in the fixed header, so the queue
    // holds only the operation's own sentences.
    std::string version3(const char* operation) {
        ss_soap_header_V3(pb, operation);
        ss_write_soap_sentences_V3(pb);
        ss_soap_trailer_V3(pb);
        return request();
    }
};

// One legacy sentence line; the value goes in verbatim, with no escaping.
std::string legacy_line(const std::string& name, const std::string& value) {
    return "<" + name + " xsd:type=\"string\">" + value + "</" + name + ">\n";
}

// One version 3 sentence line: bare tags with no type attribute.
std::string v3_line(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">\n";
}

// What a legacy request must read, with its length worked out here.
std::string expected_legacy(const std::string& operation, const std::string& lines) {
    // The text is built with "0000" in the length field, measured, and then the placeholder is
    // replaced. "%4zu" yields four characters for any size below 10000, so replacing the
    // placeholder does not change the size just measured. For example, 505 becomes " 505", giving
    // "Content-Length:  505". The helper is only used for requests shorter than that.
    std::string text = "POST /ResEltTslPyrite/Fenn HTTP/1.1\nHost:array01:12301\n"
                       "Content-Type: text/SOAP\nContent-Length: 0000\nSOAP Action:\"" +
                       operation + "\"\n\n" +
                       "<SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\">\n"
                       "<SOAP:Body=tessel-brindle:qxapi.v1>\n<m:" +
                       operation + " xmlns:m=\"FENN-URI\">\n" + lines + "</m:" + operation +
                       ">\n</SOAP:Body>\n</SOAP:Envelope>\n";
    // Room for up to seven digits plus the terminating NUL.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%4zu", text.size());
    text.replace(text.find("0000"), 4, digits);
    return text;
}

// The fixed version 3 prologue, ending just inside NsaServerOperation. Its Content-Length
// placeholder is filled the same way, by expected_v3 or by hand as in
// VdiskPropertiesRequestIsExact.
const char v3_head[] =
    "POST /ResEltTslPyrite/XMLIntr HTTP/1.1\nHost:array01:12301\nContent-Type: text/SOAP\n"
    "SOAPAction:'urn:VELTRA-Kestrel:BridgeXMLInterface.v3'\nContent-Length: 0000\n\n\n"
    "<Envelope xmlns='http://www.veltra.com/qxapiv32'>\n<Header>\n<version>3.2</version>\n"
    "<application>\n<hostip>111.111.111.111</hostip>\n<hostname>notspecified</hostname>\n"
    "<applicationname>TALO</applicationname>\n<applicationtype>0a</applicationtype>\n"
    "</application>\n<tracerequest>always</tracerequest>\n<disablevalidation/>\n</Header>\n"
    "<Body>\n<username>admin</username>\n<userpassword>secret</userpassword>\n"
    "<NsaServerOperation>\n";

// The operation element wraps the sentence lines; the total length then replaces "0000" exactly as
// in expected_legacy.
std::string expected_v3(const std::string& operation, const std::string& lines) {
    std::string text = v3_head + ("<" + operation + ">\n") + lines + "</" + operation +
                       ">\n</NsaServerOperation>\n</Body>\n</Envelope>\n";
    char digits[8];
    std::snprintf(digits, sizeof digits, "%4zu", text.size());
    text.replace(text.find("0000"), 4, digits);
    return text;
}

// The header is written before ElementID and ID are queued, yet both come out above the header's
// UserPassword, UserName and Type. Plain adds go to the queue head, and writing starts there, so
// the last one queued comes out first.
TEST_F(EnvelopeTest, HostListRequestIsExact) {
    // The lookup queues ElementID and then ID after the header.
    ss_soap_header(pb, "Get", "StorageClient");
    ss_add_soap_sentence(pb, "ElementID", "cell-0001");
    ss_add_soap_sentence(pb, "ID", "");
    ss_write_soap_sentences(pb);
    ss_soap_trailer(pb);
    EXPECT_EQ(request(),
              "POST /ResEltTslPyrite/Fenn HTTP/1.1\n"
              "Host:array01:12301\n"
              "Content-Type: text/SOAP\n"
              "Content-Length:  505\n"
              "SOAP Action:\"Get\"\n"
              "\n"
              "<SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\">\n"
              "<SOAP:Body=tessel-brindle:qxapi.v1>\n"
              "<m:Get xmlns:m=\"FENN-URI\">\n"
              "<ID xsd:type=\"string\"></ID>\n"
              "<ElementID xsd:type=\"string\">cell-0001</ElementID>\n"
              "<UserPassword xsd:type=\"string\">secret</UserPassword>\n"
              "<UserName xsd:type=\"string\">admin</UserName>\n"
              "<Type xsd:type=\"string\">StorageClient</Type>\n"
              "</m:Get>\n"
              "</SOAP:Body>\n"
              "</SOAP:Envelope>\n");
    // The writer leaves both the sentence queue and the command empty, so a later request starts
    // with no leftovers.
    EXPECT_EQ(pb->state->sentences, nullptr);
    EXPECT_EQ(pb->state->soap_command, nullptr);
}

// A plain replace of a name not yet queued puts it at the head. Queuing objecttype, objectid,
// scellid in that order therefore writes scellid first.
TEST_F(EnvelopeTest, VdiskPropertiesRequestIsExact) {
    ss_replace_soap_sentence(pb, "objecttype", "virtualdisk");
    ss_replace_soap_sentence(pb, "objectid", "vd-42");
    ss_replace_soap_sentence(pb, "scellid", "cell-0001");
    std::string head = v3_head;
    // The 20 characters of "Content-Length: 0000" are swapped for the field holding 741, the total
    // length of this request.
    head.replace(head.find("Content-Length: 0000"), 20, "Content-Length:  741");
    EXPECT_EQ(version3("getproperties"), head +
                        "<getproperties>\n"
                        "<scellid>cell-0001</scellid>\n"
                        "<objectid>vd-42</objectid>\n"
                        "<objecttype>virtualdisk</objecttype>\n"
                        "</getproperties>\n"
                        "</NsaServerOperation>\n"
                        "</Body>\n"
                        "</Envelope>\n");
}

// One queued sentence, as a name and value pair.
struct sentence {
    const char* name;
    const char* value;
};

// queued lists the adds in call order. written is the expected output: the header's UserPassword,
// UserName and Type first, then the queued sentences in reverse.
struct legacy_case {
    const char* what;
    const char* operation;
    const char* type;
    std::vector<sentence> queued;  // in the order the command queues them
    std::vector<sentence> written;
};

// Each case queues its sentences before legacy() runs, so the header's three sentences are added
// after them and land at the head.
TEST_F(EnvelopeTest, LegacyRequestPerObjectClass) {
    const std::vector<legacy_case> cases = {
        {"system list", "Get", "Element", {{"ID", ""}},
         {{"UserPassword", "secret"}, {"UserName", "admin"}, {"Type", "Element"}, {"ID", ""}}},
        {"disk set", "Set", "Disk", {{"comments", "spare"}, {"ElementID", "c1"}, {"ID", "d7"}},
         {{"UserPassword", "secret"}, {"UserName", "admin"}, {"Type", "Disk"}, {"ID", "d7"},
          {"ElementID", "c1"}, {"comments", "spare"}}},
        {"folder create", "Create", "Folder", {{"Name", "Lab"}, {"ElementID", "c1"}},
         {{"UserPassword", "secret"}, {"UserName", "admin"}, {"Type", "Folder"},
          {"ElementID", "c1"}, {"Name", "Lab"}}},
        {"monitor set", "Set", "Monitor", {{"Threshold", "80"}, {"ID", "m1"}},
         {{"UserPassword", "secret"}, {"UserName", "admin"}, {"Type", "Monitor"}, {"ID", "m1"},
          {"Threshold", "80"}}},
        {"vdisk create", "Create", "Storage", {{"Name", "db01"}, {"Size", "10"}},
         {{"UserPassword", "secret"}, {"UserName", "admin"}, {"Type", "Storage"}, {"Size", "10"},
          {"Name", "db01"}}},
        {"snapshot", "Copy", "Storage", {{"Name", "snap1"}, {"ID", "vd-1"}},
         {{"UserPassword", "secret"}, {"UserName", "admin"}, {"Type", "Storage"}, {"ID", "vd-1"},
          {"Name", "snap1"}}},
        {"LUN delete", "Delete", "PresentedUnit", {{"ElementID", "c1"}, {"ID", "lun-3"}},
         {{"UserPassword", "secret"}, {"UserName", "admin"}, {"Type", "PresentedUnit"},
          {"ID", "lun-3"}, {"ElementID", "c1"}}},
        {"disk group create", "Create", "DiskGroup", {{"Name", "dg2"}, {"DiskCount", "8"}},
         {{"UserPassword", "secret"}, {"UserName", "admin"}, {"Type", "DiskGroup"},
          {"DiskCount", "8"}, {"Name", "dg2"}}},
        {"power set", "Set", "Power", {{"Coupled", "YES"}, {"ID", "p1"}},
         {{"UserPassword", "secret"}, {"UserName", "admin"}, {"Type", "Power"}, {"ID", "p1"},
          {"Coupled", "YES"}}},
    };
    // No reset is needed between cases, because legacy() consumes the queue.
    for (const legacy_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Plain adds in the order the command makes them; the expected lines list them reversed.
        for (const sentence& s : c.queued) ss_add_soap_sentence(pb, s.name, s.value);
        std::string lines;
        for (const sentence& s : c.written) lines += legacy_line(s.name, s.value);
        EXPECT_EQ(legacy(c.operation, c.type), expected_legacy(c.operation, lines));
    }
}

// The first request is a delete. After it the queue is empty again, so the set and create below
// start from nothing.
TEST_F(EnvelopeTest, DrGroupRequestsUseVersion3) {
    // Delete: queued objecttype, objectid, scellid with the plain replace.
    ss_replace_soap_sentence(pb, "objecttype", "drmgroup");
    // Each replace of a new name goes to the head, so these three are written in the reverse of
    // this order.
    ss_replace_soap_sentence(pb, "objectid", "dr-5");
    ss_replace_soap_sentence(pb, "scellid", "c1");
    EXPECT_EQ(version3("deleteobject"),
              expected_v3("deleteobject", v3_line("scellid", "c1") + v3_line("objectid", "dr-5") +
                                              v3_line("objecttype", "drmgroup")));

    // Set: the action routines append, the identifier goes in front.
    ss_add_soap_sentence_V3(pb, "objectname", "dr-new");
    // _V3 adds append at the tail, so objectname is written before comments.
    ss_add_soap_sentence_V3(pb, "comments", "moved");
    // This is a new name, so the plain replace puts objectid at the head, ahead of both appended
    // sentences.
    ss_replace_soap_sentence(pb, "objectid", "dr-5");
    EXPECT_EQ(version3("setproperties"),
              expected_v3("setproperties", v3_line("objectid", "dr-5") +
                                               v3_line("objectname", "dr-new") +
                                               v3_line("comments", "moved")));

    // Two appends only, written in call order: objectname, then scellid.
    ss_add_soap_sentence_V3(pb, "objectname", "dr1");
    ss_add_soap_sentence_V3(pb, "scellid", "c1");
    EXPECT_EQ(version3("createobject"),
              expected_v3("createobject", v3_line("objectname", "dr1") + v3_line("scellid", "c1")));
}

// The queue after each step: [a1 b2], then c to the head, [c3 a1 b2], then d to the head, [d4 c3
// a1 b2], then a5 to the tail. Replacing a sets a1 to X; the V3 replace of b sets it to Y. The
// count forms keep only that many characters: e gets "67" at the tail, f gets "A" at the head, and
// g gets "not" at the head.
TEST_F(EnvelopeTest, QueueOrderAndReplaceRules) {
    // Plain sentences come out last-queued-first, _V3 ones in order, and a
    // plain one queued after _V3 ones comes out before them.
    ss_add_soap_sentence_V3(pb, "a", "1");
    ss_add_soap_sentence_V3(pb, "b", "2");
    ss_add_soap_sentence(pb, "c", "3");
    ss_add_soap_sentence(pb, "d", "4");
    ss_add_soap_sentence_V3(pb, "a", "5");  // a second "a"
    // Replace changes only the first "a" from the head and keeps its place.
    ss_replace_soap_sentence(pb, "a", "X");
    ss_replace_soap_sentence_V3(pb, "b", "Y");
    // Only the first two characters of "67890" are kept, and the new name is appended because of
    // the _V3 form.
    ss_replace_soap_sentence_count_V3(pb, "e", "67890", 2);  // new: to the tail
    ss_replace_soap_sentence_count(pb, "f", "ABC", 1);       // new: to the head
    // Three characters are taken from a longer string, so the stored value stops at the count
    // rather than at the string's end.
    ss_add_soap_sentence_count(pb, "g", "not terminated", 3);
    std::string written;
    // The walk goes from the head along next, which is the order both writers emit.
    for (const _soap_sent_info* s = pb->state->sentences; s; s = s->next)
        written += std::string(s->name) + "=" + s->value + " ";
    EXPECT_EQ(written, "g=not f=A d=4 c=3 a=X b=Y a=5 e=67 ");
}

// No escaping is applied: "<", ">" and "&" pass through as given, and an empty value gives an
// empty element.
TEST_F(EnvelopeTest, ValuesAreWrittenAsTheyAre) {
    ss_add_soap_sentence(pb, "Empty", "");
    ss_add_soap_sentence(pb, "Odd", "a<b>&c");
    std::string legacy_text = legacy("Set", "Host");
    EXPECT_NE(legacy_text.find("<Odd xsd:type=\"string\">a<b>&c</Odd>\n"
                               "<Empty xsd:type=\"string\"></Empty>\n"),
              std::string::npos);
    // The legacy request consumed the first pair, so the same pair is queued again for the version
    // 3 request.
    ss_add_soap_sentence(pb, "Empty", "");
    ss_add_soap_sentence(pb, "Odd", "a<b>&c");
    std::string v3_text = version3("setproperties");
    EXPECT_NE(v3_text.find("<Odd>a<b>&c</Odd>\n<Empty></Empty>\n"), std::string::npos);
}

// A 5000-character value must appear as one unbroken line between its tags.
TEST_F(EnvelopeTest, LongSentenceLinesAreComposedWhole) {
    std::string value(5000, 'v');
    ss_add_soap_sentence(pb, "Long", value.c_str());
    std::string text = legacy("Set", "Host");
    EXPECT_NE(text.find("<Long xsd:type=\"string\">" + value + "</Long>\n"), std::string::npos);
}

// Fills the request to `total` characters with one sentence.
void build_of_length(_parseblk* pb, size_t total) {
    ss_add_soap_sentence(pb, "Fill", "");
    ss_soap_header(pb, "Set", "Host");
    ss_write_soap_sentences(pb);
    ss_soap_trailer(pb);
    // Read after the trailer, so it is the full length, including the header and the length field.
    size_t bare = pb->state->soap_length;
    std::string fill(total - bare, 'f');
    ss_add_soap_sentence(pb, "Fill", fill.c_str());
    ss_soap_header(pb, "Set", "Host");
    ss_write_soap_sentences(pb);
    ss_soap_trailer(pb);
}

// 29999 is the largest total these cases show being built without ending the program; 30000 ends
// it (see OverlongRequestEndsTheProgram).
TEST_F(EnvelopeTest, FiveDigitLengthKeepsTheLineEnd) {
    build_of_length(pb, 29999);
    ASSERT_EQ(pb->state->soap_length, 29999u);
    std::string text = request();
    // The fifth digit takes the blank before the field, not the line end.
    EXPECT_NE(text.find("\nContent-Length:29999\nSOAP Action:\"Set\"\n"), std::string::npos);
    // The fifth digit replaced the blank, so the text kept its size and still equals the length it
    // reports.
    EXPECT_EQ(text.size(), 29999u);
}

// 9999 is the last total with four digits and a leading blank; 10000 is the first with five digits
// and none.
TEST_F(EnvelopeTest, LengthFieldAtItsEdges) {
    build_of_length(pb, 9999);
    EXPECT_NE(request().find("\nContent-Length: 9999\n"), std::string::npos);
    build_of_length(pb, 10000);
    EXPECT_NE(request().find("\nContent-Length:10000\n"), std::string::npos);
}

// The error message ends by asking for return, so an empty input is supplied first. Output goes to
// stderr inside the death statement because EXPECT_EXIT matches its pattern against the child's
// standard error.
TEST_F(EnvelopeTest, OverlongRequestEndsTheProgram) {
    set_input("");
    EXPECT_EXIT(
        {
            ss_set_out(stderr);
            build_of_length(pb, 30000);
        },
        ::testing::ExitedWithCode(1),
        "\nError: SOAP buffer exceeded when building SOAP command\n\nPress return to exit");
}

}  // namespace
