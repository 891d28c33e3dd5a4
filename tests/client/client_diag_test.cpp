// The ready-made diagnostic and retrieval requests against the simulated
// management server (and scripted servers for the answers it never gives):
// the bytes on the wire, what each answer is turned into, and the result
// codes.
#include <dirent.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EMClientAPITNGDiag.h"
#include "fake_server.h"
#include "md5c.h"
#include "wire_fixture.h"

namespace {

using clienttest::bridge_reply;
using clienttest::FakeServer;
using wiretest::agent_script;
using wiretest::bridge_request;

// Credentials passed unchanged to every library call below; the version-3 payloads the bridge
// receives carry neither of them, which the exact byte comparisons in the first test depend on.
constexpr const char* kUser = "administrator";
constexpr const char* kPassword = "password";

// One system with disks of known identifiers and names, and one without.
constexpr const char* kScenario = R"json({
  "manager": {"version": "TEST-7.1", "build": "Jan 02 2027"},
  "systems": [
    {"name": "Lynx", "id": "CELL1", "objects": [
      {"type": "Disk", "name": "\\Disk Groups\\Default\\Disk 001", "id": "D1"},
      {"type": "Disk", "name": "\\Disk Groups\\Default\\Disk 002", "id": "D2"},
      {"type": "Disk", "name": "\\Disk Groups\\Archive\\Disk 010", "id": "D3"}]},
    {"name": "Ocelot", "id": "CELL2"}
  ]
})json";

// The version-3 payload as it reaches the bridge: credentials out, the
// local address in.
std::string v3_payload(const std::string& version, const std::string& trace, const std::string& operation) {
    // Version "3.2" selects the qxapiv32 namespace, and any other string, such as "3.00", gets
    // qxapiv3. The header names the fixed local address from the test seams, not the connection's,
    // and the host name "unknown". The trailing newline is part of the expected bytes, so the
    // comparison is exact down to it.
    return "<Envelope xmlns='http://www.veltra.com/" + std::string(version == "3.2" ? "qxapiv32" : "qxapiv3") +
           "'><Header><version>" + version +
           "</version><application><hostip>" + clienttest::kLocalAddress + "</hostip><hostname>unknown</hostname>"
           "<applicationname>EMClientAPITNG</applicationname><applicationtype>00</applicationtype></application>"
           "<tracerequest>" + trace + "</tracerequest><disablevalidation/></Header><Body><NsaServerOperation>" +
           operation + "</NsaServerOperation></Body></Envelope>\n";
}

// Takes ownership of a string the library handed out, copies it and frees it with delete[]. A null
// pointer becomes the empty string, so "no message" and "" compare alike in the expectations.
std::string text_of(char* owned) {
    std::string out = owned ? owned : "";
    delete[] owned;
    return out;
}

// Digest of a whole file, read in binary, computed with the library's own MD5 helper. The 33-byte
// buffer holds 32 hex characters and the terminator, the same length serve() cuts from the
// simulator's answer.
std::string md5_of_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char digest[33] = {};
    TslKlmoMD5Buffer(content.c_str(), digest);
    return digest;
}

// Same digest over a raw byte range, computed with OpenSSL and written as uppercase hex, two
// characters per byte (32 for MD5). It is compared directly with the digest the simulator reports,
// so the case and length must match serve().
std::string md5_of_bytes(const unsigned char* data, size_t n) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_Digest(data, n, md, &len, EVP_md5(), nullptr);
    std::string out;
    char hex[3];
    for (unsigned i = 0; i < len; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", md[i]);
        out += hex;
    }
    return out;
}

// Lists the names in a directory, leaving out "." and "..". A missing or unreadable directory
// yields an empty list. The retrieval tests use it to show that no temporary file is left beside
// the target.
std::vector<std::string> entries_of(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

class DiagTest : public WireTest {
protected:
    // The scenario is written into the fixture's private directory before any simulator starts.
    // Retrievals get a separate "files" directory, so listings of it see only what the library
    // creates, never the scenario or the debug log.
    void SetUp() override {
        WireTest::SetUp();
        scenario_ = dir_ + "/scenario.json";
        { std::ofstream(scenario_) << kScenario; }
        files_ = dir_ + "/files";
        ::mkdir(files_.c_str(), 0700);
    }

    // Tests call this themselves, because some use only scripted servers and never start the
    // simulator.
    bool start() { return start_sim({"--scenario", scenario_}); }
    const char* server() const { return sim_.address().c_str(); }

    // The digest the simulator reports for what a control command set up.
    std::string serve(const std::string& command) {
        std::string answer = control(command);
        EXPECT_EQ(answer.rfind("OK md5=", 0), 0u) << answer;
        // A reply must begin with "OK md5="; the 32 characters after those 7 are the digest.
        // Anything of 7 characters or fewer gives the empty string, which then fails every digest
        // comparison.
        return answer.size() > 7 ? answer.substr(7, 32) : "";
    }

    // All bytes of the last request logged on the bridge port, 12301, or empty if none was logged.
    // Tests compare this byte for byte with bridge_request.
    std::string last_bridge_request() const {
        std::vector<Entry> sent = requests_logged(12301);
        return sent.empty() ? std::string() : sent.back().bytes;
    }

    // The disk ids of the last start request the bridge received.
    std::vector<std::string> last_started_disks() const {
        std::vector<std::string> ids;
        // Requests travel escaped inside the bridge envelope, hence the &lt; forms. The list is
        // cleared at each start request found, so only the ids of the last one remain. For
        // example, "&lt;diskid&gt;D1&lt;/diskid&gt;" yields D1.
        for (const Entry& e : requests_logged(12301)) {
            if (e.bytes.find("&lt;startdiskexercise&gt;") == std::string::npos) continue;
            ids.clear();
            const std::string open = "&lt;diskid&gt;", close = "&lt;/diskid&gt;";
            // Each match moves p past the opening tag, so the next search begins after it. The id
            // runs up to the next closing tag.
            for (size_t p = e.bytes.find(open); p != std::string::npos; p = e.bytes.find(open, p)) {
                p += open.size();
                ids.push_back(e.bytes.substr(p, e.bytes.find(close, p) - p));
            }
        }
        return ids;
    }

    size_t start_requests() const {
        size_t n = 0;
        // Adds the boolean of each match. Counting before and after a call shows whether that call
        // sent a start request.
        for (const Entry& e : requests_logged(12301)) n += e.bytes.find("&lt;startdiskexercise&gt;") != std::string::npos;
        return n;
    }

    // The names are a comma-separated list handed to the library as given. The allocated message
    // goes through text_of, so it is always freed.
    int start_dkex(const char* names, std::string& message, const char* cell = "CELL1") {
        char* text = nullptr;
        int rc = EMClientAPITNGStartDKEXDiskName(server(), kUser, kPassword, names, cell, &text);
        message = text_of(text);
        return rc;
    }
    // The out-pointer is seeded with a non-null value. text_of would delete[] it, so each passing
    // stop also shows that the call overwrote it.
    int stop_dkex(std::string& message, const char* cell = "CELL1") {
        char* text = reinterpret_cast<char*>(1);  // the operation clears it first
        int rc = EMClientAPITNGStopDKEX(server(), kUser, kPassword, cell, &text);
        message = text_of(text);
        return rc;
    }
    // A summary text is expected even when the call fails; see the 502 case later in this file.
    // The address parameter replaces the simulator, so that scripted servers and "host:port" forms
    // can be reached.
    int summary(std::string& text, const char* cell = "CELL1", const char* address = nullptr) {
        char* out = nullptr;
        int rc = EMClientAPITNGGetDKEXSummary(address ? address : server(), kUser, kPassword, cell, &out);
        EXPECT_NE(out, nullptr);
        text = text_of(out);
        return rc;
    }

    // Path of the scenario file handed to the simulator.
    std::string scenario_;
    // Directory that receives retrieved files; its listing must hold only the targets.
    std::string files_;
};

// Each ready-made request is compared byte for byte with the bridge request built from its
// version, trace flag and operation. Start and stop use trace "always"; the others use "never".
TEST_F(DiagTest, VersionThreeRequestsTravelExactlyAsBuilt) {
    ASSERT_TRUE(start()) << sim_.output();
    UList objects;
    std::string message, text;
    struct Case {
        const char* what;
        std::function<int()> call;
        std::string version, trace, operation;
    } cases[] = {
        {"rediscovery", [&] { return EMClientAPITNGDiscoverStorageCell(server(), kUser, kPassword); }, "3.2", "never",
         "<discoverstoragecell/>"},
        {"object list", [&] { return EMClientAPITNGGetObjectList(server(), kUser, kPassword, "CELL1", "disk", &objects); },
         "3.00", "never",
         "<getobjectlist><scellid>CELL1</scellid><objecttype>disk</objecttype></getobjectlist>"},
        {"start, every disk", [&] { return start_dkex("", message); }, "3.2", "always",
         "<startdiskexercise><scellid>CELL1</scellid><diskid>D1</diskid><diskid>D2</diskid><diskid>D3</diskid>"
         "</startdiskexercise>"},
        {"summary", [&] { return summary(text); }, "3.2", "never",
         "<diskexercisesummary><scellid>CELL1</scellid></diskexercisesummary>"},
        {"stop", [&] { return stop_dkex(message); }, "3.2", "always",
         "<stopdiskexercise><scellid>CELL1</scellid></stopdiskexercise>"},
    };
    // The cases run in order: stop follows start and finds the exerciser running. Each comparison
    // sees the request that call sent last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(last_bridge_request(), bridge_request(host(12301), v3_payload(c.version, c.trace, c.operation)));
    }
    EMClientAPITNGClearObjectList(&objects);
    // None of the version-3 requests above reached the element manager's port.
    EXPECT_TRUE(requests_logged(2301).empty());

    // The version query asks the element manager on 2301; without a session
    // key there it goes to the bridge.
    control("nokey 2");
    // Buffers of 80 bytes: the next test shows that 79 characters plus the terminator fit, and 80
    // do not.
    char version[80], build[80];
    ASSERT_EQ(EMClientAPITNGGetEMVersion(server(), kUser, kPassword, version, build), 0);
    EXPECT_EQ(last_bridge_request(), bridge_request(host(12301), v3_payload("3.00", "never", "<getsysteminfo/>")));
    EXPECT_STREQ(version, "TEST-7.1");
    EXPECT_STREQ(build, "Jan 02 2027");
}

// A cookie left by an earlier legacy command is not reused. The version query logs in again, so
// the element manager sees a second full login.
TEST_F(DiagTest, VersionQueryLogsInAfreshOnTheElementManager) {
    ASSERT_TRUE(start()) << sim_.output();
    std::string reply;
    ASSERT_EQ(command(admin_legacy(host(2301)), reply), 0);  // leaves a session cookie behind
    // The exact size check confirms that the earlier command stored a session record for host and
    // user before the version query runs.
    ASSERT_EQ(read_file(persist_).size(), (host(2301) + "\nadministrator\n").size() + 56 + 1);
    char version[80], build[80];
    ASSERT_EQ(EMClientAPITNGGetEMVersion(server(), kUser, kPassword, version, build), 0);
    EXPECT_STREQ(version, "TEST-7.1");
    std::vector<Entry> sent = requests_logged(2301);
    ASSERT_EQ(sent.size(), 6u);  // two logins of two exchanges, two requests
    // Index 3 is the first exchange of the second login. The request line is matched with its
    // mixed-case "Get" as written.
    EXPECT_EQ(sent[3].bytes.rfind("Get /tsllogin.htm", 0), 0u);
    // The last request is the version query itself. Its Host header is ended by a bare newline,
    // matched as sent.
    EXPECT_EQ(sent[5].bytes.rfind("POST /ResEltTslPyrite/XMLIntr HTTP/1.1\nHost:" + host(2301) + "\n", 0), 0u);
    EXPECT_NE(sent[5].bytes.find("<NsaServerOperation><getsysteminfo/></NsaServerOperation>"), std::string::npos);
    // The query body carries no password element.
    EXPECT_EQ(sent[5].bytes.find("<userpassword>"), std::string::npos);
    EXPECT_TRUE(requests_logged(12301).empty());

    // The older element manager knows no version-3 requests.
    ASSERT_EQ(control("older-manager on"), "OK\n");
    // When the older manager does not understand the version-3 query, the call still succeeds and
    // reports version "2" with build "unknown".
    ASSERT_EQ(EMClientAPITNGGetEMVersion(server(), kUser, kPassword, version, build), 0);
    EXPECT_STREQ(version, "2");
    EXPECT_STREQ(build, "unknown");
}

// Each answer comes from a scripted element manager. Both buffers are pre-filled with 'x', so any
// field the call left unwritten would show. The expectations prove that "unknown" is written to
// every field not filled. A version of 80 characters blanks both fields, and a build of 80
// characters keeps the version already read. A missing version, or a build without its end tag, is
// an invalid response.
TEST_F(DiagTest, VersionAnswersAndTheirCodes) {
    const std::string v79(79, 'v'), v80(80, 'v');
    struct Case {
        std::string answer;
        int code;
        const char* version;
        const char* build;
    } cases[] = {
        {"<HTML>Error: xmlintr - is not yet supported or known</HTML>", 0, "2", "unknown"},
        {"<emversion>" + v79 + "</emversion><embuild>b1</embuild>", 0, v79.c_str(), "b1"},
        {"<emversion>" + v80 + "</emversion><embuild>b1</embuild>", EMCLIENTAPI_BUFFERTOOSMALL_ERROR, "unknown", "unknown"},
        {"<emversion>4.1</emversion><embuild>" + v80 + "</embuild>", EMCLIENTAPI_BUFFERTOOSMALL_ERROR, "4.1", "unknown"},
        {"<embuild>b1</embuild>", EMCLIENTAPI_INVALIDSERVERRESPONSE_ERROR, "unknown", "unknown"},
        {"<emversion>4.1</emversion><embuild>b1", EMCLIENTAPI_INVALIDSERVERRESPONSE_ERROR, "4.1", "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.substr(0, 40));
        std::string address = simtest::unique_loopback_address();
        FakeServer agent(address, 2301, agent_script({c.answer}), true);
        ASSERT_TRUE(agent.listening());
        char version[80], build[80];
        std::memset(version, 'x', sizeof version);
        std::memset(build, 'x', sizeof build);
        EXPECT_EQ(EMClientAPITNGGetEMVersion(address.c_str(), kUser, kPassword, version, build), c.code);
        EXPECT_STREQ(version, c.version);
        EXPECT_STREQ(build, c.build);
        // Three requests per call: a login of two exchanges, then the query. This matches the six
        // requests for two calls in the previous test.
        EXPECT_EQ(agent.requests(), 3);
    }
    char field[80];
    // A null build buffer alone makes the call fail with the parameter error.
    EXPECT_EQ(EMClientAPITNGGetEMVersion("h", kUser, kPassword, field, nullptr), EMCLIENTAPI_INVALIDPARAMETER_ERROR);
}

TEST_F(DiagTest, StartByDiskNames) {
    ASSERT_TRUE(start()) << sim_.output();
    // Names are matched as prefixes of the full disk names, after the spaces around them are
    // trimmed. Disk ids are sent in the order given. For example, "  \Disk Groups\Archive ,
    // ...\Disk 002" yields D3, then D2. A trailing comma or an empty item is ignored. One unknown
    // name refuses the whole list, so no start request is sent.
    struct Case {
        const char* names;
        int code;
        std::vector<std::string> sent;  // empty: no start request
    } cases[] = {
        {"", 0, {"D1", "D2", "D3"}},
        {"  \\Disk Groups\\Archive , \\Disk Groups\\Default\\Disk 002", 0, {"D3", "D2"}},
        {"\\Disk Groups\\Default", 0, {"D1"}},  // the first disk whose name begins so
        {"\\Disk Groups\\Default\\Disk 002,", 0, {"D2"}},
        {"\\Disk Groups\\Archive, ", 0, {"D3"}},
        {"\\Disk Groups\\Default\\Disk 001,\\Disk Groups\\Nowhere", EMCLIENTAPI_OBJECTNOTFOUND_ERROR, {}},
        {"Disk 001", EMCLIENTAPI_OBJECTNOTFOUND_ERROR, {}},  // found inside the name, not at its start
    };
    // The start count is taken per case, so that refused cases can be shown to send nothing. Each
    // started case is stopped again; otherwise the next start would be refused as already running.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        size_t before = start_requests();
        std::string message;
        EXPECT_EQ(start_dkex(c.names, message), c.code);
        // The message stays empty both on success and on the not-found refusal.
        EXPECT_EQ(message, "");
        if (c.sent.empty()) {
            EXPECT_EQ(start_requests(), before);
            continue;
        }
        EXPECT_EQ(last_started_disks(), c.sent);
        EXPECT_EQ(stop_dkex(message), 0);
    }
    // The junk pointer must come back null when the names are null.
    char* message = reinterpret_cast<char*>(1);
    EXPECT_EQ(EMClientAPITNGStartDKEXDiskName(server(), kUser, kPassword, nullptr, "CELL1", &message),
              EMCLIENTAPI_INVALIDPARAMETER_ERROR);
    EXPECT_EQ(message, nullptr);
    // A null cell is refused in the same way.
    EXPECT_EQ(EMClientAPITNGStartDKEXDiskName(server(), kUser, kPassword, "", nullptr, &message),
              EMCLIENTAPI_INVALIDPARAMETER_ERROR);
}

TEST_F(DiagTest, ExerciserStateComesBackAsMessagesAndSummary) {
    ASSERT_TRUE(start()) << sim_.output();
    std::string message, text;
    ASSERT_EQ(start_dkex("\\Disk Groups\\Archive", message), 0);
    EXPECT_EQ(message, "");
    ASSERT_EQ(summary(text), 0);
    // The summary names the disks under test in full, as the simulator reports them.
    EXPECT_EQ(text, "Disks under test: 1; errors found: 0; disks: \\Disk Groups\\Archive\\Disk 010");
    ASSERT_EQ(summary(text, "CELL2"), 0);  // each system has its own
    EXPECT_EQ(text, "Disks under test: 0; errors found: 0; exerciser stopped");

    // A refusal is no failure of the exchange: its status message is the output.
    EXPECT_EQ(start_dkex("", message), 0);
    EXPECT_EQ(message, "The disk exerciser is already running on 1 disks ");
    EXPECT_EQ(stop_dkex(message), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(stop_dkex(message), 0);
    EXPECT_EQ(message, "The disk exerciser is not running ");
    // An unknown system is reported in the text with code 0, like the other refusals.
    EXPECT_EQ(summary(text, "CELL9"), 0);
    EXPECT_EQ(text, "Storage system CELL9 does not exist ");
    EXPECT_EQ(start_dkex("", message, "CELL2"), 0);  // a system without disks: none to start
    EXPECT_EQ(message, "No disk given to exercise ");
}

TEST_F(DiagTest, StatusMessagesAndSummaryTexts) {
    // Wraps a body in the version-3.2 SOAP envelope and the bridge's HTTP reply.
    auto v3 = [](const std::string& body) {
        return bridge_reply("<SOAP:Envelope>\n<SOAP:Body>\n<version>3.2</version>\n" + body + "</SOAP:Body>\n</SOAP:Envelope>\n");
    };
    // Summary text used whenever no complete summary element is found, including when the exchange
    // fails.
    const std::string placeholder = "Error: No disk exercise summary (unknown error).";
    // A rediscovery refused (any statuscode but 0) fails, with the server's words.
    constexpr int refused = EMCLIENTAPITNG_SERVERREFUSED_ERROR;
    // Only the first two status descriptions are joined with a space, even with another element
    // between them; "Third" is dropped. With status 7 and no description, stop still returns 0
    // with an empty message, while rediscovery fails. When there is no summary element, the joined
    // descriptions become the summary if any exist; otherwise the placeholder is used. A summary
    // without its end tag also falls back to the placeholder.
    struct Case {
        std::string reply;
        std::string stop_message;
        std::string summary;
        int rediscover_code;
    } cases[] = {
        {v3("<statuscode>0</statuscode><statusdescription>Fine</statusdescription>"), "", placeholder, 0},
        {v3("<statuscode>7</statuscode><statusdescription>First</statusdescription><x/>"
            "<statusdescription>Second</statusdescription><statusdescription>Third</statusdescription>"),
         "First Second", "First Second", refused},
        {v3("<statuscode>7</statuscode>"), "", placeholder, refused},
        {v3("<statuscode>0</statuscode><diskexercisesummary>All quiet</diskexercisesummary>"), "", "All quiet", 0},
        {v3("<statuscode>0</statuscode><diskexercisesummary>No end"), "", placeholder, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        std::string address = simtest::unique_loopback_address();
        // Three copies of the reply, one each for the stop, summary and rediscovery calls of a
        // case.
        FakeServer bridge(address, 12301, {c.reply, c.reply, c.reply});
        ASSERT_TRUE(bridge.listening());
        char* message = nullptr;
        // Stop returns 0 whatever the status code; the server's words only reach the message.
        EXPECT_EQ(EMClientAPITNGStopDKEX(address.c_str(), kUser, kPassword, "C", &message), 0);
        EXPECT_EQ(text_of(message), c.stop_message);
        std::string text;
        EXPECT_EQ(summary(text, "C", address.c_str()), 0);
        EXPECT_EQ(text, c.summary);
        // The extended rediscovery hands back the same joined message that stop produced.
        EXPECT_EQ(EMClientAPITNGDiscoverStorageCellEx(address.c_str(), kUser, kPassword, &message), c.rediscover_code);
        EXPECT_EQ(text_of(message), c.stop_message);
        EMClientAPIResetPool();
    }

    // A server named with its port is asked on that port only, never on the
    // usual ones of the same host.
    std::string shared = simtest::unique_loopback_address();
    FakeServer usual(shared, 12301, {v3("<statuscode>0</statuscode><diskexercisesummary>usual</diskexercisesummary>")});
    FakeServer selected(shared, 12302,
                        {v3("<statuscode>0</statuscode><diskexercisesummary>selected</diskexercisesummary>")});
    ASSERT_TRUE(usual.listening() && selected.listening());
    std::string routed;
    // The ":12302" suffix routes the call to that port; the server listening on 12301 at the same
    // host receives no request.
    EXPECT_EQ(summary(routed, "C", (shared + ":12302").c_str()), 0);
    EXPECT_EQ(routed, "selected");
    EXPECT_EQ(usual.requests(), 0);
    EMClientAPIResetPool();

    // A failed exchange still sets the summary.
    std::string address = simtest::unique_loopback_address();
    // A 502 with an empty body fails the exchange, yet the summary is still set to the
    // placeholder.
    FakeServer bridge(address, 12301, {"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n"});
    std::string text;
    EXPECT_EQ(summary(text, "C", address.c_str()), EMCLIENTAPITNG_SOAPSERVER_RESPONSE_INVALID_ERROR);
    EXPECT_EQ(text, placeholder);
}

TEST_F(DiagTest, ObjectListSkipsIncompleteEntriesAndAppends) {
    std::string address = simtest::unique_loopback_address();
    // Objects 2 and 3 each lack one of the three fields and must be skipped. Objects 1 and 4 are
    // kept, in order.
    const std::string list =
        "<SOAP:Envelope>\n<version>3.2</version>\n<statuscode>0</statuscode>\n"
        "<object><objectid>1</objectid><objectname>\\A</objectname><objecthexuid>01</objecthexuid></object>\n"
        "<object><objectid>2</objectid><objecthexuid>02</objecthexuid></object>\n"  // no name: skipped
        "<object><objectid>3</objectid><objectname>\\C</objectname></object>\n"    // no UID: skipped
        "<object><objectid>4</objectid><objectname>\\D</objectname><objecthexuid>04</objecthexuid></object>\n"
        "</SOAP:Envelope>\n";
    // The second scripted answer, a 502, is used by the second list call.
    FakeServer bridge(address, 12301, {bridge_reply(list), "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n"});
    ASSERT_TRUE(bridge.listening());
    UList objects;
    // An entry already in the list must survive: results are appended, never replaced.
    auto* kept = new EMClientAPITNGObject{"0", "\\Kept", "00"};
    objects.AddTail(kept);
    // Debug mode is on only around this call, so that the log records the extracted items.
    EMClientAPITNGSetDebugMode(1, nullptr);
    ASSERT_EQ(EMClientAPITNGGetObjectList(address.c_str(), kUser, kPassword, "C", "disk", &objects), 0);
    EMClientAPITNGSetDebugMode(0, nullptr);
    EXPECT_NE(read_file(log_).find("Extracted ITEMS -->"), std::string::npos);
    std::vector<std::string> seen;
    // The loop has no increment step: GetAndNextPtr returns the current node's object and advances
    // pos.
    for (SListNode* pos = objects.GetHeadPtr(); pos;) {
        auto* o = static_cast<EMClientAPITNGObject*>(objects.GetAndNextPtr(pos));
        seen.push_back(std::string(TextOf(o->id)) + "|" + TextOf(o->name) + "|" + TextOf(o->hexuid));
    }
    EXPECT_EQ(seen, std::vector<std::string>({"0|\\Kept|00", "1|\\A|01", "4|\\D|04"}));

    // The failed call adds nothing and leaves the three existing entries. The clear call then
    // frees them and empties the list.
    EXPECT_EQ(EMClientAPITNGGetObjectList(address.c_str(), kUser, kPassword, "C", "disk", &objects),
              EMCLIENTAPITNG_SOAPSERVER_RESPONSE_INVALID_ERROR);
    EXPECT_EQ(objects.GetCount(), 3);
    EXPECT_EQ(EMClientAPITNGClearObjectList(&objects), 0);
    EXPECT_TRUE(objects.IsEmpty());
}

TEST_F(DiagTest, LargeFileRetrievedWholeOnEitherPath) {
    ASSERT_TRUE(start()) << sim_.output();
    // 10485760 bytes is 10 MiB, large enough for the reply to span many reads.
    const std::string digest = serve("file big.log 10485760");
    // The bridge port and the element manager port each get their own subdirectory. The target
    // paths differ, yet both carry the same last component.
    for (const char* port : {"12301", "2301"}) {
        SCOPED_TRACE(port);
        std::string local = files_ + "/sub-" + port;
        ::mkdir(local.c_str(), 0700);
        local += "/big.log";
        ASSERT_EQ(EMClientAPITNGRetrieveFile(local.c_str(), "CELL1", server(), port, kUser, kPassword, 0), 0);
        struct stat st {};
        ASSERT_EQ(::lstat(local.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 10485760);
        // The retrieved file is created with owner-only permissions.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(md5_of_file(local), digest);
    }
    // Only the last path component is asked for, on both paths.
    std::vector<Entry> sent = requests_logged(12301);
    ASSERT_FALSE(sent.empty());
    // On the bridge path the request is escaped inside the envelope, and the blank line after
    // ElementID is part of the expected bytes.
    EXPECT_NE(sent.back().bytes.find("&lt;ElementID xsd:type=\"string\"&gt;CELL1&lt;/ElementID&gt;\n\n"
                                     "&lt;Type xsd:type=\"string\"&gt;file&lt;/Type&gt;\n"
                                     "&lt;Filename xsd:type=\"string\"&gt;big.log&lt;/Filename&gt;"),
              std::string::npos)
        << sent.back().bytes.substr(0, 2000);
    // The bridge request carries no user name.
    EXPECT_EQ(sent.back().bytes.find("UserName"), std::string::npos);
    // The element manager path sends the same file name unescaped.
    EXPECT_NE(requests_logged(2301).back().bytes.find("<Filename xsd:type=\"string\">big.log</Filename>"),
              std::string::npos);
}

TEST_F(DiagTest, FailedRetrievalLeavesTheLocalFileAsItWas) {
    ASSERT_TRUE(start()) << sim_.output();
    serve("file report.txt 200000");
    std::string local = files_ + "/report.txt";
    struct Case {
        const char* fault;
        const char* element;
        const char* port;
        int code;
    } cases[] = {
        {"cut-reply 5000 2", "CELL1", "12301", EMCLIENTAPISOCKET_RECEIVE_ERROR},  // the one reconnection cut too
        {"cut-reply 5000", "CELL1", "2301", EMCLIENTAPI_INVALIDSERVERRESPONSE_ERROR},  // no end tag
        {nullptr, "CELL9", "12301", EMCLIENTAPI_INVALIDSERVERRESPONSE_ERROR},          // no answer at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + (c.fault ? c.fault : c.element));
        { std::ofstream(local) << "keep me"; }
        if (c.fault) {
            ASSERT_EQ(control(c.fault), "OK\n");
        }
        EXPECT_EQ(EMClientAPITNGRetrieveFile(local.c_str(), c.element, server(), c.port, kUser, kPassword, 0), c.code);
        EXPECT_EQ(read_file(local), "keep me");
        // Only the target remains in the directory: no temporary file survives the failure.
        EXPECT_EQ(entries_of(files_), std::vector<std::string>{"report.txt"});
        EMClientAPIResetPool();
    }

    // A link at the local path is refused, never followed or replaced.
    std::string victim = dir_ + "/victim.txt";
    { std::ofstream(victim) << "keep me"; }
    std::string link = files_ + "/linked.txt";
    // The link points outside the files directory. The refusal must leave both the victim's
    // content and the link itself untouched.
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    EXPECT_EQ(EMClientAPITNGRetrieveFile(link.c_str(), "CELL1", server(), "12301", kUser, kPassword, 0),
              EMCLIENTAPI_OPENCLIENTFILE_ERROR);
    EXPECT_EQ(read_file(victim), "keep me");
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // A missing parent directory is the same open error.
    EXPECT_EQ(EMClientAPITNGRetrieveFile((dir_ + "/missing/report.txt").c_str(), "CELL1", server(), "12301", kUser,
                                         kPassword, 0),
              EMCLIENTAPI_OPENCLIENTFILE_ERROR);

    // A write that stops short (the file size limit here) removes its
    // temporary file.
    { std::ofstream(local) << "keep me"; }
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored, so going past the 4096-byte limit makes the write fail instead of ending
    // the process. Both the limit and the signal handler are restored right after the call, before
    // any expectation runs.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int rc = EMClientAPITNGRetrieveFile(local.c_str(), "CELL1", server(), "12301", kUser, kPassword, 0);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(rc, EMCLIENTAPI_WRITECLIENTFILE_ERROR);
    EXPECT_EQ(read_file(local), "keep me");
    // Only the target and the link remain, which shows the temporary file was removed.
    EXPECT_EQ(entries_of(files_).size(), 2u);  // the file and the link
}

TEST_F(DiagTest, ControllerDataFillsTheBufferAndNeverPassesIt) {
    ASSERT_TRUE(start()) << sim_.output();
    // 3,000,000 bytes encode to 4,000,000 Base64 characters, with no padding to allow for.
    constexpr int kBytes = 3000000;        // a multiple of three: no padding
    constexpr int kText = kBytes / 3 * 4;  // the Base64 characters
    const std::string digest = serve("controller-data " + std::to_string(kBytes));
    constexpr int kGuard = 64;
    struct Case {
        const char* port;
        int size;
        int code;
    } cases[] = {
        {"12301", kText + 1, 0},
        {"12301", kText, EMCLIENTAPI_BUFFERTOOSMALL_ERROR},
        {"2301", kText + 1, 0},  // handed to the legacy path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + std::to_string(c.size));
        // Each buffer is followed by 64 guard bytes of 0xA5. The guards must survive, which shows
        // nothing is written past the stated size.
        std::vector<unsigned char> memory(static_cast<size_t>(c.size) + kGuard, 0xA5);
        EXPECT_EQ(EMClientAPITNGRetrieveControllerData(server(), c.port, kUser, kPassword, "CELL1", memory.data(), c.size,
                                                       1, 0),
                  c.code);
        if (c.code == 0) {
            EXPECT_EQ(md5_of_bytes(memory.data(), kBytes), digest);
        }
        // On success everything after the decoded data, up to the stated size, is zeroed. On
        // failure the whole buffer is zeroed.
        size_t zeros_from = c.code == 0 ? kBytes : 0;
        size_t nonzero = 0;
        for (size_t i = zeros_from; i < static_cast<size_t>(c.size); ++i) nonzero += memory[i] != 0;
        EXPECT_EQ(nonzero, 0u);
        size_t guards = 0;
        for (size_t i = static_cast<size_t>(c.size); i < memory.size(); ++i) guards += memory[i] == 0xA5;
        EXPECT_EQ(guards, static_cast<size_t>(kGuard));
        EMClientAPIResetPool();
    }
    EXPECT_NE(last_bridge_request().find("&lt;DataType xsd:type=\"string\"&gt;PerformanceData&lt;"), std::string::npos);

    unsigned char small[16];
    struct {
        const char* element;
        unsigned char* buffer;
        int size;
        int data_type;
        int code;
    } failures[] = {
        {"CELL9", small, sizeof small, 0, EMCLIENTAPI_NOCONTROLLERDATA_ERROR},
        {"CELL1", nullptr, 16, 0, EMCLIENTAPI_BUFFERTOOSMALL_ERROR},
        {"CELL1", small, 0, 0, EMCLIENTAPI_BUFFERTOOSMALL_ERROR},
    };
    size_t sent = requests_logged(12301).size();
    for (const auto& f : failures)
        EXPECT_EQ(EMClientAPITNGRetrieveControllerData(server(), "12301", kUser, kPassword, f.element, f.buffer, f.size,
                                                       f.data_type, 0),
                  f.code);
    // Only the unknown-element case reached the bridge. Its request asks for GeometryData, the
    // data type these calls pass as 0, where 1 gave PerformanceData above.
    EXPECT_EQ(requests_logged(12301).size(), sent + 1);  // the refused buffers sent nothing
    EXPECT_NE(last_bridge_request().find("GeometryData"), std::string::npos);
}

}  // namespace
