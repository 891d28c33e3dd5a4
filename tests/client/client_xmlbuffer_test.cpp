/*
 * Tests the buffer that holds a request or reply text and the parts it reads from it: the Host
 * line, the credentials in both envelope dialects, the credential-free content, the Content-Length
 * rewrite, escaping and unescaping, validation, the client address, the bridge payload and a
 * reply's declared length, plus the itoa helper. Each test builds EMClientAPIXMLBuffer objects
 * from literal text or the fixture's legacy_request and v3_request templates and compares the text
 * or the extracted part with what it expects. The host-name and resolver seams are swapped for
 * small test functions so the client address comes out the same on every machine.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <climits>
#include <cstdio>
#include <string>

#include "EMClientAPIErrors.h"
#include "EMClientAPISeams.h"
#include "EMClientAPIXMLBuffer.h"
#include "client_fixture.h"
#include "client_requests.h"

namespace {

// Turns a null buffer into "<null>" so a missing value and an empty one read differently in
// failures.
std::string str(const SString& s) { return s.GetBufferPointer() ? s.GetBufferPointer() : "<null>"; }

class XMLBufferTest : public ClientTest {};

// Name and port come from the Host line when the buffer is built; later changes to the text do not
// read them again.
TEST_F(XMLBufferTest, HostLineGivesNameAndPortOnceAndForAll) {
    EMClientAPIXMLBuffer request(legacy_request().c_str());
    EXPECT_EQ(str(request.GetServerName()), "array01");
    EXPECT_EQ(str(request.GetServerPort()), "2301");
    // Setting the port changes the stored value only; the Host line in the text stays as it was.
    request.SetServerPort("12301");
    EXPECT_EQ(str(request.GetServerPort()), "12301");
    EXPECT_NE(request.Find("Host:array01:2301\n"), -1);  // the text is untouched

    // Copying carries the stored port over.
    EMClientAPIXMLBuffer copy(request);
    EXPECT_EQ(str(copy.GetServerPort()), "12301");
    // Assigning new text keeps the name read at construction.
    request = "POST / HTTP/1.1\nHost:other:1\n";
    EXPECT_EQ(str(request.GetServerName()), "array01");  // describes the message as it first was
    EMClientAPIXMLBuffer assigned;
    assigned = request;
    EXPECT_EQ(str(assigned.GetServerName()), "array01");
    // Building a new buffer from the same text reads its Host line afresh.
    EXPECT_EQ(str(EMClientAPIXMLBuffer(request.GetBufferPointer()).GetServerName()), "other");
}

TEST_F(XMLBufferTest, HostLineOddities) {
    struct Case {
        const char* text;
        const char* name;
        const char* port;
    } cases[] = {
        {"GET /\nHost:a:1\nX-Other: b:2\n", "a", "1"},
        {"GET /\nHost:a:1", "a", "1"},                   // no line end
        {"GET /\nHost:a\nContent-Type: text/xml\n", "a", ""},  // no port: not taken from a later line
        {"GET /\nno host line here\n", "", ""},
        {"GET /\nHost::99\n", "", "99"},
        {"", "", ""},
    };
    // Each case shows how the Host line is split at its first colon: text before it is the name,
    // text after it up to the line end is the port.
    for (const auto& c : cases) {
        EMClientAPIXMLBuffer message(c.text);
        EXPECT_EQ(str(message.GetServerName()), c.name) << c.text;
        EXPECT_EQ(str(message.GetServerPort()), c.port) << c.text;
    }
}

// In both dialects the user name and password are read from their elements, and stripping removes
// exactly those two elements and nothing else.
TEST_F(XMLBufferTest, CredentialsReadAndStrippedInBothDialects) {
    struct Case {
        std::string text, user_element, password_element;
    } cases[] = {
        {legacy_request(), "<UserName xsd:type=\"string\">bob</UserName>",
         "<UserPassword xsd:type=\"string\">secret</UserPassword>"},
        {v3_request(), "<username>bob</username>", "<userpassword>secret</userpassword>"},
    };
    for (const auto& c : cases) {
        EMClientAPIXMLBuffer request(c.text.c_str());
        EXPECT_EQ(str(request.GetUsername()), "bob");
        EXPECT_EQ(str(request.GetUserPassword()), "secret");
        request.StripUsernamePassword();
        std::string expected = c.text;
        // The expected text is the template with both elements cut out.
        expected.erase(expected.find(c.user_element), c.user_element.size());
        expected.erase(expected.find(c.password_element), c.password_element.size());
        EXPECT_EQ(str(request), expected);
        // Once stripped, the user name reads as empty.
        EXPECT_EQ(str(request.GetUsername()), "");
    }
    // An empty password element reads as empty.
    EXPECT_EQ(str(EMClientAPIXMLBuffer(legacy_request("a:1", "", "").c_str()).GetUserPassword()), "");

    // A user-name element without its closing tag stays; the password goes.
    std::string broken = legacy_request();
    // 11 is the length of "</UserName>", so the element loses its closing tag.
    broken.erase(broken.find("</UserName>"), 11);
    EMClientAPIXMLBuffer request(broken.c_str());
    // Without a closing tag the user name cannot be read.
    EXPECT_EQ(str(request.GetUsername()), "");
    request.StripUsernamePassword();
    EXPECT_NE(request.Find("<UserName xsd:type=\"string\">bob"), -1);
    EXPECT_EQ(request.Find("UserPassword"), -1);
}

// The clean content is appended to what out already holds, from the envelope's start, with the
// credentials removed.
TEST_F(XMLBufferTest, CleanContentIsTheEnvelopeLessTheCredentials) {
    struct Case {
        std::string text;
        const char* envelope;
        const char* first;  // the credentials span from this tag ...
        const char* last;   // ... through this one
    } cases[] = {
        {legacy_request(), "<SOAP:Envelope", "<UserPassword", "</UserName>"},
        {v3_request(), "<Envelope", "<username>", "</userpassword>"},
    };
    for (const auto& c : cases) {
        EMClientAPIXMLBuffer request(c.text.c_str());
        SString out("kept:");
        ASSERT_EQ(request.GetCleanContent(out), 0);
        // Both elements and what stands between them (one line feed) go.
        std::string expected = "kept:" + c.text.substr(c.text.find(c.envelope));
        // The legacy form has the password first and the user name second; the version-3 form the
        // other way round, so the span runs from the first tag of each to the last.
        size_t first = expected.find(c.first);
        size_t last = expected.find(c.last) + std::string(c.last).size();
        expected.erase(first, last - first);
        EXPECT_EQ(str(out), expected);
        EXPECT_EQ(str(out).find("secret"), std::string::npos);
    }

    // Without credentials the whole envelope comes; with one element only,
    // that element still goes; without an envelope there is nothing to send.
    EMClientAPIXMLBuffer none("POST /\n\n<Envelope><Body>x</Body></Envelope>");
    SString out;
    EXPECT_EQ(none.GetCleanContent(out), 0);
    EXPECT_EQ(str(out), "<Envelope><Body>x</Body></Envelope>");
    // Only a password element: it goes on its own.
    EMClientAPIXMLBuffer lone("<Envelope><userpassword>pw</userpassword><x/></Envelope>");
    out.Clear();
    EXPECT_EQ(lone.GetCleanContent(out), 0);
    EXPECT_EQ(str(out), "<Envelope><x/></Envelope>");
    EMClientAPIXMLBuffer headless("just text");
    // Text without an envelope is refused as an invalid request.
    EXPECT_EQ(headless.GetCleanContent(out), EMCLIENTAPI_RESQUESTINVALID_ERROR);
}

// A user-name closing tag that stands before the password element makes the credentials' order
// impossible, and the request is refused.
TEST_F(XMLBufferTest, CleanContentRefusesCredentialsInImpossibleOrder) {
    // The password element comes first, but the only user-name closing tag
    // stands before it.
    EMClientAPIXMLBuffer odd("<Envelope></username>x<userpassword>p</userpassword><username>u</Envelope>");
    // The reason behind a 200 is logged at every debug level, 1 included.
    EMClientAPITNGSetDebugMode(1, nullptr);
    SString out("untouched");
    // On refusal out keeps what it held.
    EXPECT_EQ(odd.GetCleanContent(out), EMCLIENTAPI_RESQUESTINVALID_ERROR);
    EXPECT_EQ(str(out), "untouched");
    EXPECT_NE(read_file(log_).find("\nUsername and password invalid order.\n"), std::string::npos);
}

TEST_F(XMLBufferTest, ResetContentLengthCountsTheEnvelopePart) {
    // 10 characters of opening tag, 99 of body and 11 of closing tag make 120.
    const std::string envelope = "<Envelope>" + std::string(99, 'x') + "</Envelope>";
    ASSERT_EQ(envelope.size(), 120u);
    EMClientAPIXMLBuffer request(("POST /\nContent-Length: 0000\nX: y\n\n" + envelope).c_str());
    // The value is counted from the envelope's start to the end of the text and written in place
    // of "0000", so the text gets one character shorter.
    request.ResetContentLength();
    EXPECT_EQ(str(request), "POST /\nContent-Length: 120\nX: y\n\n" + envelope);

    EMClientAPIXMLBuffer legacy(legacy_request().c_str());
    legacy.ResetContentLength();
    std::string text = str(legacy);
    // For the legacy template the count runs from its SOAP envelope to the end.
    size_t body = text.size() - text.find("<SOAP:Envelope");
    EXPECT_NE(text.find("Content-Length: " + std::to_string(body) + "\n"), std::string::npos);

    // Each case is left untouched: no envelope, a Content-Length that stands only inside the
    // envelope, or one without a line end.
    const char* unchanged[] = {
        "POST /\nContent-Length: 0000\n\n<Body/>",          // no envelope
        "POST /\n\n<Envelope>Content-Length: 5\n</Envelope>",  // only the body has one
        "POST /\n\n<Envelope/>Content-Length: 0000",         // no line end
    };
    for (const char* t : unchanged) {
        EMClientAPIXMLBuffer m(t);
        m.ResetContentLength();
        EXPECT_EQ(str(m), t);
    }
}

// Escaping replaces only < and >; unescaping turns &lt; and &gt; back but leaves &amp; and other
// entities.
TEST_F(XMLBufferTest, NormalizeAndBack) {
    const char* text = "POST /\n\n<a x=\"1&2\">b &gt; c</a><![CDATA[>]]>";
    EMClientAPIXMLBuffer m(text);
    EXPECT_EQ(m.Normalize(), 0);
    // & is left as it is, and the text before the envelope is escaped along with the rest.
    EXPECT_EQ(str(m), "POST /\n\n&lt;a x=\"1&2\"&gt;b &gt; c&lt;/a&gt;&lt;![CDATA[&gt;]]&gt;");
    EXPECT_EQ(m.RemoveNormalization(), 0);
    // "&gt;" written in the text was indistinguishable from an escaped ">".
    EXPECT_EQ(str(m), "POST /\n\n<a x=\"1&2\">b > c</a><![CDATA[>]]>");

    EMClientAPIXMLBuffer only_gt("a &gt; b &amp; c");
    EXPECT_EQ(only_gt.RemoveNormalization(), 0);
    // The cases show that a text with no &lt; at all is left unchanged by unescaping.
    EXPECT_EQ(str(only_gt), "a &gt; b &amp; c");
    EMClientAPIXMLBuffer partial("&lt;&lt&gt;&l");
    EXPECT_EQ(partial.RemoveNormalization(), 0);
    // "&lt" without its semicolon and a trailing "&l" are not entities and stay.
    EXPECT_EQ(str(partial), "<&lt>&l");
}

// Validation joins the legacy envelope into one line by removing CR, LF and tab from it, but keeps
// the header's lines.
TEST_F(XMLBufferTest, ValidateLegacyRequests) {
    EMClientAPIXMLBuffer request(legacy_request().c_str());
    EXPECT_EQ(request.Validate(), 0);
    std::string text = str(request);
    std::string header = legacy_request().substr(0, legacy_request().find("<SOAP:Envelope"));
    EXPECT_EQ(text.substr(0, header.size()), header);  // the header keeps its lines
    std::string envelope = text.substr(header.size());
    EXPECT_EQ(envelope.find_first_of("\r\n\t"), std::string::npos);
    EXPECT_NE(envelope.find("</UserName><Type"), std::string::npos);

    // The version-3 request passes and is left exactly as it was.
    EMClientAPIXMLBuffer v3(v3_request().c_str());
    EXPECT_EQ(v3.Validate(), 0);
    EXPECT_EQ(str(v3), v3_request());

    // The legacy debug switch is used here at level 1.
    EMClientAPISetDebugMode(1, nullptr);  // the reason behind a 200 is logged at every level
    std::string missing = legacy_request();
    missing.erase(missing.find("</UserName>"), 11);
    EMClientAPIXMLBuffer bad(missing.c_str());
    // Without the closing tag validation fails, the text is left unchanged, and the log names the
    // string it could not find.
    EXPECT_EQ(bad.Validate(), EMCLIENTAPI_RESQUESTINVALID_ERROR);
    EXPECT_EQ(str(bad), missing);
    EXPECT_NE(read_file(log_).find("\nValidation string not found ->\n"), std::string::npos);
    EXPECT_NE(read_file(log_).find("\n</UserName>\n"), std::string::npos);
}

// Host-name seam that always reports "testhost".
int test_host_name(char* name, size_t size) {
    std::snprintf(name, size, "testhost");
    return 0;
}
// Resolver seam that knows only "testhost"; every other name fails.
int test_resolver(const char* host, in_addr* address) {
    if (std::string(host) != "testhost") return -1;
    address->s_addr = htonl(0x0A010203);  // 10.1.2.3
    return 0;
}
// Resolver seam that fails for every name.
int failing_resolver(const char*, in_addr*) { return -1; }

TEST_F(XMLBufferTest, UpdateClientIPFillsTheLocalAddress) {
    EMClientAPISetHostName(test_host_name);
    EMClientAPISetResolver(test_resolver);
    // The version-3 template carries a hostip element that is replaced with the resolved address.
    EMClientAPIXMLBuffer request(v3_request().c_str());
    EXPECT_EQ(request.UpdateClientIP(), 0);
    EXPECT_NE(request.Find("<hostip>10.1.2.3</hostip>"), -1);

    // The legacy template has no hostip element, so nothing changes and the call still returns 0.
    EMClientAPIXMLBuffer none(legacy_request().c_str());
    EXPECT_EQ(none.UpdateClientIP(), 0);
    EXPECT_EQ(str(none), legacy_request());

    EMClientAPISetResolver(failing_resolver);
    EMClientAPIXMLBuffer unresolved(v3_request().c_str());
    // When the local name does not resolve and no connection is given, the call fails and the text
    // is left as it was.
    EXPECT_EQ(unresolved.UpdateClientIP(), EMCLIENTAPISOCKET_CANNOTRESOLVELOCALHOSTIP_ERROR);
    EXPECT_EQ(str(unresolved), v3_request());
}

// Host-name seam that always fails.
int no_host_name(char*, size_t) { return -1; }

TEST_F(XMLBufferTest, UpdateClientIPFallsBackToTheConnectionsAddress) {
    in_addr connection{};
    ASSERT_EQ(::inet_pton(AF_INET, "192.0.2.7", &connection), 1);
    // Each case gives the host-name and resolver seams, the connection's local address (or none),
    // the result expected and the hostip expected.
    struct Case {
        const char* what;
        EMClientAPIHostNameFn name;
        EMClientAPIResolveFn resolve;
        const in_addr* connection;
        int result;
        const char* hostip;  // null: the request as it was
    } cases[] = {
        {"a name that resolves wins", test_host_name, test_resolver, &connection, 0, "10.1.2.3"},
        {"a name that does not resolve", test_host_name, failing_resolver, &connection, 0, "192.0.2.7"},
        {"no name at all", no_host_name, test_resolver, &connection, 0, "192.0.2.7"},
        {"no connection yet", test_host_name, failing_resolver, nullptr,
         EMCLIENTAPISOCKET_CANNOTRESOLVELOCALHOSTIP_ERROR, nullptr},
    };
    for (const Case& c : cases) {
        EMClientAPISetHostName(c.name);
        EMClientAPISetResolver(c.resolve);
        EMClientAPIXMLBuffer request(v3_request().c_str());
        // A resolved name wins over the connection's address; without one, the connection's
        // address is used; with neither, the call fails.
        EXPECT_EQ(request.UpdateClientIP(c.connection), c.result) << c.what;
        std::string expected = v3_request();
        // 15 is the length of the placeholder address in the template.
        if (c.hostip != nullptr) expected.replace(expected.find("111.111.111.111"), 15, c.hostip);
        EXPECT_EQ(str(request), expected) << c.what;
    }
}

// A bridge wrapper with a zero Content-Length, a stray line among its headers and an empty payload
// element.
const char kBridgeWrapper[] =
    "POST /qxbridge HTTP/1.1\nHost:array01:12301\nContent-Type:text/xml; charset=utf-8\n"
    "Content-Length:0\nstray line\nSOAPAction:\"urn:x\"\n\n"
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope xmlns:soap=\"urn:s\">\n<soap:Body>\n"
    "<xmlPayload></xmlPayload>\n</soap:Body>\n</soap:Envelope>";

TEST_F(XMLBufferTest, PayloadWrappedAndUnwrapped) {
    EMClientAPIXMLBuffer wrapper(kBridgeWrapper);
    // The request's envelope is escaped into the payload element; the request's own header is left
    // out.
    wrapper.InsertXmlPayLoad(EMClientAPIXMLBuffer(v3_request().c_str()));
    std::string text = str(wrapper);
    std::string envelope = v3_request().substr(v3_request().find("<Envelope"));
    EXPECT_NE(text.find("<xmlPayload>&lt;Envelope xmlns='http://vendor.example/qxapiv32'&gt;\n&lt;Header&gt;"),
              std::string::npos);
    size_t body = text.find("<?xml version");
    // The Content-Length is rewritten to count from the XML declaration to the end of the text.
    size_t length = text.size() - body;  // through "</soap:Envelope>", the end of the text
    EXPECT_NE(text.find("Content-Length:" + std::to_string(length) + "\nSOAPAction:"), std::string::npos);
    // Inserting the payload also drops the stray header line.
    EXPECT_EQ(text.find("stray line"), std::string::npos);

    EMClientAPIXMLBuffer document;
    // The payload comes back unescaped, exactly the request's envelope.
    EXPECT_EQ(wrapper.GetXmlPayload(document), 0);
    EXPECT_EQ(str(document), envelope);

    EMClientAPIXMLBuffer no_payload("<?xml version=\"1.0\"?><xmlPayload>unterminated");
    // A payload element without its closing tag, or none at all, gives -1.
    EXPECT_EQ(no_payload.GetXmlPayload(document), -1);
    EXPECT_EQ(EMClientAPIXMLBuffer("<a/>").GetXmlPayload(document), -1);
}

// The in-place form must give exactly what the copying form gives.
TEST_F(XMLBufferTest, PayloadTakenInPlaceMatchesTheCopy) {
    // Cases cover an escaped ampersand, &gt; with no &lt;, a partial entity at the end, an empty
    // payload and a second closing tag after the first.
    const char* cases[] = {
        "HTTP/1.1 200 OK\n\n<?xml?><xmlPayload>&lt;a&gt;x &amp;gt; y&lt;/a&gt;</xmlPayload>",
        "<xmlPayload>&gt; only: left escaped</xmlPayload>",
        "<xmlPayload>&lt;b/&gt;&l</xmlPayload>",  // a partial entity at the end
        "<xmlPayload></xmlPayload>",
        "<xmlPayload>&lt;a&gt;</xmlPayload>tail</xmlPayload>",
    };
    for (const char* text : cases) {
        EMClientAPIXMLBuffer copied;
        ASSERT_EQ(EMClientAPIXMLBuffer(text).GetXmlPayload(copied), 0) << text;
        EMClientAPIXMLBuffer in_place(text);
        // Taking the payload in place replaces the buffer's text and must leave the same text and
        // size as copying it out.
        EXPECT_EQ(in_place.TakeXmlPayload(), 0) << text;
        EXPECT_EQ(str(in_place), str(copied)) << text;
        EXPECT_EQ(in_place.GetBufferSize(), copied.GetBufferSize()) << text;
    }
    EMClientAPIXMLBuffer unterminated("<xmlPayload>&lt;a&gt;");
    // Without a closing tag the in-place form fails and leaves the text as it was.
    EXPECT_EQ(unterminated.TakeXmlPayload(), -1);
    EXPECT_EQ(str(unterminated), "<xmlPayload>&lt;a&gt;");
}

TEST_F(XMLBufferTest, ContentLengthOfAReply) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"HTTP/1.1 200 OK\nContent-Length: 42\n\n<?xml version=\"1.0\"?>", 42},
        {"HTTP/1.1 200 OK\nContent-length:7\r\n\r\n<?xml version=\"1.0\"?>", 7},
        {"HTTP/1.1 200 OK\nContent-Length: \t 13x\n\n<?xml version", 13},
        {"HTTP/1.1 200 OK\nContent-Length: 42\n\nno declaration", -1},
        {"HTTP/1.1 200 OK\n\n<?xml version=\"1.0\"?>Content-Length: 5", -1},
        {"HTTP/1.1 200 OK\nContent-Length: abc\n\n<?xml version", -1},
        {"HTTP/1.1 200 OK\nContent-Length: 99999999999999\n\n<?xml version", INT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(EMClientAPIXMLBuffer(c.text).GetContentLength(), c.expected) << c.text;
}

TEST_F(XMLBufferTest, HeaderCommandAndAuthorizationLine) {
    // The version-3 header is the text before its envelope; the legacy template gives an empty
    // header and "Get Storage" as its command.
    EMClientAPIXMLBuffer v3(v3_request().c_str());
    EXPECT_EQ(str(v3.GetHeader()), v3_request().substr(0, v3_request().find("<Envelope")));
    EXPECT_EQ(str(EMClientAPIXMLBuffer(legacy_request().c_str()).GetHeader()), "");
    EXPECT_EQ(str(EMClientAPIXMLBuffer(legacy_request().c_str()).GetCommand()), "Get Storage");
    // The authorization line is inserted with CRLF before the Content-Type line.
    v3.AddAuthCodeToHeader("Authorization: Basic YQ==");
    EXPECT_NE(v3.Find("\nAuthorization: Basic YQ==\r\nContent-Type: text/SOAP\n"), -1);
}

// Only bases 2 to 10 give digits; any other base gives an empty string, and the buffer is always
// returned.
TEST(ItoaTest, DigitsInBasesUpToTen) {
    struct Case {
        long value;
        int base;
        const char* expected;
    } cases[] = {
        {0, 10, "0"},   {120, 10, "120"}, {-42, 10, "-42"}, {5, 2, "101"},       {-8, 8, "-10"},
        {LONG_MAX, 10, "9223372036854775807"}, {LONG_MIN, 10, "-9223372036854775808"}, {255, 16, ""},
        {1, 1, ""},    {1, 0, ""},
    };
    for (const auto& c : cases) {
        // 72 bytes hold the longest result, 64 binary digits, a sign and the terminator.
        char buffer[72];
        EXPECT_EQ(itoa(c.value, buffer, c.base), buffer);
        EXPECT_STREQ(buffer, c.expected) << c.value << " base " << c.base;
    }
    // A null buffer gives back null.
    EXPECT_EQ(itoa(1, nullptr, 10), nullptr);
}

}  // namespace
