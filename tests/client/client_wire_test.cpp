// The client library against the simulated management server: what goes on
// the wire, the port fallbacks, the legacy login, the retries and their
// waits, and replies that arrive in pieces, stop half-way or never come.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fake_server.h"
#include "md5c.h"
#include "wire_fixture.h"

namespace {

using clienttest::bridge_reply;
using clienttest::FakeServer;

using wiretest::agent_script;
using wiretest::bridge_request;

// Builds a bridge reply whose version-3.2 envelope carries the given number as its statuscode; the
// FakeServer scripts below use it for the final 0 and for the repeated 18018 answers.
std::string v3_status_reply(int status) {
    return bridge_reply("<SOAP:Envelope>\n<Header>\n<version>3.2</version>\n</Header>\n<Body>\n<statuscode>" +
                        std::to_string(status) + "</statuscode>\n</Body>\n</SOAP:Envelope>\n");
}

// Sends one legacy and one version-3 request through the bridge port, then compares the bytes the
// simulator logged with the rewritten forms built by bridge_request.
TEST_F(WireTest, BridgeRequestsTravelExactlyAsRewritten) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string reply;
    // command returns the client's result code and fills reply; 0 is success.
    ASSERT_EQ(command(admin_legacy(host()), reply), 0);
    EXPECT_NE(reply.find("<SOAP:Envelope"), std::string::npos) << reply;
    ASSERT_EQ(command(admin_v3(host()), reply), 0);

    // Both requests went to port 12301, so exactly two entries are logged there, in the order they
    // were sent.
    std::vector<Entry> sent = requests_logged(12301);
    ASSERT_EQ(sent.size(), 2u);
    // Credentials leave the payload (with what stood between them); the
    // version-3 host address is filled in.
    EXPECT_EQ(sent[0].bytes, bridge_request(host(),
                                            "<SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\">\n"
                                            "<SOAP:Body=tessel-brindle:qxapi.v1>\n"
                                            "<m:Get xmlns:m=\"FENN-URI\">\n"
                                            "\n"
                                            "<Type xsd:type=\"string\">Storage</Type>\n"
                                            "<ID xsd:type=\"string\">\t</ID>\n"
                                            "</m:Get>\n</SOAP:Body>\n</SOAP:Envelope>\n"));
    // The version-3 request gets the fixture's local address as hostip, since the fixture's
    // resolver hands back that address.
    EXPECT_EQ(sent[1].bytes,
              bridge_request(host(),
                             "<Envelope xmlns='http://vendor.example/qxapiv32'>\n"
                             "<Header>\n<version>3.2</version>\n<application>\n<hostip>" +
                                 std::string(clienttest::kLocalAddress) + "</hostip>\n"
                             "<hostname>notspecified</hostname>\n</application>\n</Header>\n"
                             "<Body>\n\n"
                             "<NsaServerOperation>\n<getproperties>\n<objectid>42</objectid>\n</getproperties>\n"
                             "</NsaServerOperation>\n</Body>\n</Envelope>\n"));
    // Both requests used the same pooled connection; a second connection would mean the pool did
    // not reuse the first.
    EXPECT_EQ(sent[0].connection, sent[1].connection);
}

// The address this machine's routing picks to reach address: a connected
// datagram socket is given it without anything being sent.
std::string source_address_towards(const std::string& address) {
    // A UDP socket is used because connect on it only records the peer and lets the kernel choose
    // a source address; no packet is sent.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // The port only has to be valid for connect; no traffic ever reaches it.
    to.sin_port = htons(12301);
    sockaddr_in local{};
    socklen_t size = sizeof local;
    // The steps short-circuit, so a failed socket, address parse, connect or getsockname each
    // leave ok false.
    bool ok = fd >= 0 && ::inet_pton(AF_INET, address.c_str(), &to.sin_addr) == 1 &&
              ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
              ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0;
    // The descriptor is closed even when a later step failed, but only if socket gave one.
    if (fd >= 0) ::close(fd);
    char text[INET_ADDRSTRLEN] = {};
    // On any failure the result is the empty string, which the calling test asserts against.
    return ok && ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) ? text : "";
}

// With the resolver made to fail for every name, the bridge path has to take hostip from the local
// end of its connection, which source_address_towards works out independently.
TEST_F(WireTest, UnresolvableLocalNameSendsTheConnectionsAddress) {
    EMClientAPISetResolver([](const char*, in_addr*) { return -1; });
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string reply;
    ASSERT_EQ(command(admin_v3(host()), reply), 0) << reply;
    std::string local = source_address_towards(sim_.address());
    ASSERT_FALSE(local.empty());
    std::vector<Entry> sent = requests_logged(12301);
    ASSERT_EQ(sent.size(), 1u);
    // Inside the bridge wrapper the payload is escaped, so the element is searched for with &lt;
    // and &gt;.
    EXPECT_NE(sent[0].bytes.find("&lt;hostip&gt;" + local + "&lt;/hostip&gt;"), std::string::npos) << sent[0].bytes;
    // The legacy path rewrites before it connects: the address stays as given.
    ASSERT_EQ(command(admin_v3(host(2301)), reply), 0) << reply;
    // The 2301 requests are logged separately; the last one is the request after the login
    // exchanges.
    sent = requests_logged(2301);
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent.back().bytes.find("<hostip>111.111.111.111</hostip>"), std::string::npos) << sent.back().bytes;
}

// Runs a version-3 request, a bridge legacy request and a legacy login with debug level 2, then
// scans the log for each secret form and for the masked forms that replace them.
TEST_F(WireTest, DebugLogHoldsNoPasswordNorWhatStandsForIt) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    // Level 2 writes to the fixture's log file; it is switched back to 0 before the file is read.
    EMClientAPITNGSetDebugMode(2, nullptr);
    std::string reply;
    ASSERT_EQ(command(admin_v3(host()), reply), 0);
    ASSERT_EQ(command(admin_legacy(host()), reply), 0);
    ASSERT_EQ(command(admin_legacy(host(2301)), reply), 0);  // the legacy login
    EMClientAPITNGSetDebugMode(0, nullptr);

    std::string log = read_file(log_);
    // Computes the digest of "administrator:password" with the library's own routine, so the check
    // rejects that exact digest text in the log.
    char digest[33] = {};
    TslKlmoMD5Buffer("administrator:password", digest);
    // Four forms are forbidden: the bare password between element tags, after a colon at a line
    // end, its digest, and the Basic authorization token.
    for (const std::string& secret : {std::string(">password<"), std::string(":password\n"), std::string(digest),
                                      std::string(wiretest::kBasic)})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // What the log is read for stays: the user, and where each secret went.
    for (const char* shown : {"<userpassword>********</userpassword>",
                              "<UserPassword xsd:type=\"string\">********</UserPassword>",
                              "<UserName xsd:type=\"string\">administrator</UserName>",
                              "\nAuthorization: Basic ********\n", "\nadministrator:********\n"})
        EXPECT_NE(log.find(shown), std::string::npos) << shown;
    // Only the log: the server was sent the credentials.
    std::vector<Entry> sent = requests_logged(12301);
    ASSERT_FALSE(sent.empty());
    // The credentials still reached the server on the bridge request; only the log masks them.
    EXPECT_NE(sent[0].bytes.find(std::string("Authorization: Basic ") + wiretest::kBasic + "\n"), std::string::npos);
}

// A hundred legacy requests over the bridge must all ride one connection; the simulator's status
// line reports how many connections each port has accepted.
TEST_F(WireTest, HundredRequestsShareOneConnection) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string reply;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(command(admin_legacy(host()), reply), 0) << i;
    EXPECT_NE(control("status").find("bridge_connections=1 legacy_connections=0"), std::string::npos)
        << control("status");
}

// A legacy request to 2301 takes three exchanges: the login page, the login post carrying the
// session key, and the request itself with the cookie.
TEST_F(WireTest, FinalLegacyRequestCarriesCookieAndNoCredentials) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string reply;
    ASSERT_EQ(command(admin_legacy(host(2301)), reply), 0);
    EXPECT_NE(reply.find("HTTP/1.1 200 OK"), std::string::npos) << reply;

    std::vector<Entry> sent = requests_logged(2301);
    ASSERT_EQ(sent.size(), 3u);
    // rfind at position 0 tests that the request starts with the given text.
    EXPECT_EQ(sent[0].bytes.rfind("Get /tsllogin.htm HTTP/1.1\nHost:" + host(2301) +
                                      "\nContent-Type:text/xml\nContent-Length:0\n\n",
                                  0),
              0u)
        << sent[0].bytes;
    EXPECT_EQ(sent[1].bytes.rfind("Post /Proxy/LoginResponse HTTP/1.0\nAccept:*/*\nCookie: Tessel-KLMD=", 0), 0u);
    EXPECT_NE(sent[1].bytes.find("\nTessel-WBEM-UserName:administrator\n"), std::string::npos);

    // The legacy form is sent with a terminating NUL, so only the part before it is examined.
    ASSERT_NE(sent[2].bytes.find('\0'), std::string::npos) << "the legacy form ends in its terminator";
    std::string final_request = sent[2].bytes.substr(0, sent[2].bytes.find('\0'));
    EXPECT_EQ(final_request.find("UserName"), std::string::npos);
    EXPECT_EQ(final_request.find("UserPassword"), std::string::npos);
    size_t cookie = final_request.find("Cookie: Tessel-KLMD=");
    ASSERT_NE(cookie, std::string::npos);
    // The cookie prefix is 20 characters and its value 56, so with one line feed Content-Type must
    // start the very next line: nothing else sits after the cookie.
    EXPECT_EQ(final_request.find("Content-Type"), cookie + 20 + 56 + 1);
    size_t envelope = final_request.find("<SOAP:Envelope");
    size_t length = final_request.find("Content-Length: ");
    ASSERT_NE(length, std::string::npos);
    // 16 is the length of "Content-Length: "; the value must count the bytes from the envelope's
    // start to the end of the request.
    EXPECT_EQ(std::stoul(final_request.substr(length + 16)), final_request.size() - envelope);
    EXPECT_EQ(final_request.find('\n', envelope), std::string::npos) << "validation joins the envelope's lines";
}

// Two legacy requests in a row: the second uses the cookie the first one kept, so only four
// exchanges are logged.
TEST_F(WireTest, PersistedCookieIsReusedWithoutLoginTraffic) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string first, second;
    ASSERT_EQ(command(admin_legacy(host(2301)), first), 0);
    ASSERT_EQ(command(admin_legacy(host(2301)), second), 0);
    std::vector<Entry> sent = requests_logged(2301);
    ASSERT_EQ(sent.size(), 4u);  // one login (two exchanges), two requests
    // Takes the 20-character prefix and the 56-character value of the Cookie header, 76 characters
    // in all.
    auto cookie_line = [](const std::string& r) { return r.substr(r.find("Cookie: "), 20 + 56); };
    EXPECT_EQ(cookie_line(sent[2].bytes), cookie_line(sent[3].bytes));

    struct stat st {};
    ASSERT_EQ(::lstat(persist_.c_str(), &st), 0);
    // The cookie file is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The session is kept with the manager and user it belongs to.
    EXPECT_EQ(read_file(persist_), host(2301) + "\nadministrator\n" + cookie_line(sent[2].bytes).substr(20) + "\n");
}

// After a successful login the cookie file holds the session; a request for a different user must
// empty it, even when that user's login then fails.
TEST_F(WireTest, ChangedCredentialsEmptyTheCookieFileFirst) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string reply;
    ASSERT_EQ(command(admin_legacy(host(2301)), reply), 0);
    // Host line, user line, the 56-character value and its line feed.
    ASSERT_EQ(read_file(persist_).size(), (host(2301) + "\nadministrator\n").size() + 56 + 1);
    // The simulator knows only the administrator: the login is refused.
    EXPECT_EQ(command(legacy_request(host(2301), "operator", "password"), reply), EMCLIENTAPI_PERMISSIONDENIED_ERROR);
    EXPECT_EQ(read_file(persist_), "");
    EXPECT_EQ(requests_logged(2301).size(), 3u + 4u);  // two refused logins of two exchanges each
}

// A symbolic link is placed where the cookie file goes; the request must still succeed while the
// file it points to keeps its text.
TEST_F(WireTest, CookieFileIsNeverWrittenThroughASymbolicLink) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string victim = dir_ + "/victim.txt";
    { std::ofstream(victim) << "keep me"; }
    ASSERT_EQ(::symlink(victim.c_str(), persist_.c_str()), 0);
    std::string reply;
    ASSERT_EQ(command(admin_legacy(host(2301)), reply), 0);  // no cookie kept, the request still goes
    EXPECT_EQ(read_file(victim), "keep me");
}

TEST_F(WireTest, LegacyLoginOutcomes) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    // Each case names a simulator fault, the result code expected and how many login pages the
    // request asks for while that fault is set.
    struct Case {
        const char* fault;
        int code;
        int login_pages;
    } cases[] = {
        {"nokey 1", 0, 2},
        {"nokey 2", EMCLIENTAPI_SESSIONKEYNOTFOUND_ERROR, 2},
        {"shortkey", EMCLIENTAPI_SESSIONKEYNOTFOUND_ERROR, 1},
        {"deny 2", EMCLIENTAPI_PERMISSIONDENIED_ERROR, 2},
        {"nocookie", EMCLIENTAPI_INVALIDSERVERRESPONSE_ERROR, 1},
        {"shortcookie", EMCLIENTAPI_INVALIDSERVERRESPONSE_ERROR, 1},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        // The simulator answers a control command with text starting with "OK" when it accepted
        // it.
        ASSERT_EQ(control(c.fault).substr(0, 2), "OK") << c.fault;
        ::truncate(persist_.c_str(), 0);
        // EMClientAPICommandEx allocates the reply, which the test frees with delete[].
        char* reply = nullptr;
        int length = 0;
        EXPECT_EQ(EMClientAPICommandEx(admin_legacy(host(2301)).c_str(), &reply, &length, 0), c.code) << c.fault;
        delete[] reply;
        std::vector<Entry> sent = requests_logged(2301);
        int pages = 0;
        // Counts only entries logged since the previous case, using seen as the start index.
        for (size_t i = seen; i < sent.size(); ++i) pages += sent[i].bytes.rfind("Get /tsllogin.htm", 0) == 0;
        EXPECT_EQ(pages, c.login_pages) << c.fault;
        seen = sent.size();
        // Clears the fault before the next case so faults do not pile up.
        control("reset");
    }
}

TEST_F(WireTest, PortFallbacksAndRedirects) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string reply;

    // No session key on 2301: the request goes to the bridge instead.
    control("nokey 2");
    // With the login page lacking a session key twice, the request is sent to the bridge on 12301
    // instead.
    ASSERT_EQ(command(admin_legacy(host(2301)), reply), 0);
    EXPECT_EQ(requests_logged(12301).size(), 1u);
    // The Host line is checked at the fixed offset 24 and must carry port 12301, so the port in it
    // was rewritten to the bridge's.
    EXPECT_EQ(requests_logged(12301)[0].bytes.find("Host:" + host(12301) + "\n"), 24u);

    // Neither port: 105 and the log says so.
    EMClientAPIResetPool();
    EMClientAPITNGSetDebugMode(2, nullptr);
    control("nokey 2");
    control("refuse on");
    EXPECT_EQ(command(admin_legacy(host(2301)), reply), EMCLIENTAPISOCKET_CONNECT_ERROR);
    // The debug log names both ports that were tried.
    EXPECT_NE(read_file(log_).find(" ** 2301 and 12301 failed."), std::string::npos);
    EMClientAPITNGSetDebugMode(0, nullptr);

    // The bridge refuses a first request: the legacy path answers it on 2301.
    size_t legacy_before = requests_logged(2301).size();
    // A request addressed to the bridge port is refused there and is carried by the legacy path,
    // adding one login of two exchanges plus the request on 2301.
    ASSERT_EQ(command(admin_legacy(host(12301)), reply), 0);
    std::vector<Entry> legacy = requests_logged(2301);
    ASSERT_EQ(legacy.size(), legacy_before + 3);
    // The request that reached 2301 had its Host port rewritten to 2301.
    EXPECT_NE(legacy.back().bytes.find("Host:" + host(2301) + "\n"), std::string::npos);
    EXPECT_NE(reply.find("HTTP/1.1 200 OK"), std::string::npos);
}

TEST_F(WireTest, NoFallbackOnceThePoolStands) {
    // Each test of this kind takes its own loopback address so its listeners do not collide with
    // others.
    std::string address = simtest::unique_loopback_address();
    // The legacy listener's reply would show up as a request count if the client ever fell back to
    // it.
    FakeServer legacy(address, 2301, {"HTTP/1.1 200 OK\r\n\r\nnever wanted"}, true);
    auto bridge = std::make_unique<FakeServer>(address, 12301, std::vector<std::string>{v3_status_reply(0)});
    std::string reply;
    // The first request establishes the pool on the bridge.
    ASSERT_EQ(command(admin_v3(address + ":12301"), reply), 0);
    bridge.reset();  // the bridge goes away after its one answer
    // With the pool already standing, a failed connect is returned as it is; the legacy port is
    // never tried.
    EXPECT_EQ(command(admin_v3(address + ":12301"), reply), EMCLIENTAPISOCKET_CONNECT_ERROR);
    EXPECT_EQ(legacy.requests(), 0);
}

// The simulator answers busy three times; the client waits one second before each retry and
// finally gets the real answer.
TEST_F(WireTest, BusyBridgeIsRetriedWithOneSecondWaits) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string reply;
    control("busy 3");
    ASSERT_EQ(command(admin_v3(host()), reply), 0);
    // sleeps() holds the waits the client asked for, in order, so the test runs without real
    // delay.
    EXPECT_EQ(sleeps(), std::vector<unsigned>({1, 1, 1}));
    // The final reply is not a retry condition, so the reported value is 0.
    EXPECT_EQ(EMClientAPITNGRetriesRequired(reply.c_str()), 0);

    // Still busy after six retries: success, with the server's last answer.
    sleeps().clear();
    control("busy 10");
    ASSERT_EQ(command(admin_v3(host()), reply), 0);
    // After six one-second waits the client stops retrying and returns the last busy answer as
    // success.
    EXPECT_EQ(sleeps(), std::vector<unsigned>(6, 1));
    // The number reported comes from that last busy reply.
    EXPECT_EQ(EMClientAPITNGRetriesRequired(reply.c_str()), 18034);
    // Four requests from the first call (three busy plus the answer) and seven from the second
    // (the first try and six retries).
    EXPECT_EQ(requests_logged(12301).size(), 4u + 7u);
    control("reset");
}

TEST_F(WireTest, HtmlPageWaitsThirtySecondsUnderFullAnalysis) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string reply;
    // The simulator answers with an HTML page once.
    control("html 1");
    ASSERT_EQ(command(admin_v3(host()), reply), 0);  // reduced analysis: no retry
    EXPECT_TRUE(sleeps().empty());
    // With the default analysis the HTML page is returned at once and reported as 666666.
    EXPECT_EQ(EMClientAPITNGRetriesRequired(reply.c_str()), 666666);

    control("html 2");
    // With -1 as the last argument the two HTML pages are each followed by a 30-second wait, and
    // the third answer comes back clean.
    ASSERT_EQ(command(admin_v3(host()), reply, -1), 0);
    EXPECT_EQ(sleeps(), std::vector<unsigned>({30, 30}));
    EXPECT_EQ(EMClientAPITNGRetriesRequired(reply.c_str()), 0);
}

TEST_F(WireTest, Condition18018WaitsFiveSeconds) {
    std::string address = simtest::unique_loopback_address();
    // The scripted bridge answers 18018 twice and then 0.
    FakeServer bridge(address, 12301, {v3_status_reply(18018), v3_status_reply(18018), v3_status_reply(0)});
    ASSERT_TRUE(bridge.listening());
    std::string reply;
    // The last argument 3 is the analysis level this test runs under.
    ASSERT_EQ(command(admin_v3(address + ":12301"), reply, 3), 0);
    // Each 18018 answer is followed by a five-second wait before the retry.
    EXPECT_EQ(sleeps(), std::vector<unsigned>({5, 5}));
    // One first try plus two retries reach the server.
    EXPECT_EQ(bridge.requests(), 3);
}

TEST_F(WireTest, LegacyRetriesLogInAfreshBeforeEachRetry) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    // Two busy answers on the legacy port, each followed by a one-second wait.
    control("busy 2");
    char* reply = nullptr;
    int length = 0;
    ASSERT_EQ(EMClientAPICommandEx(admin_legacy(host(2301)).c_str(), &reply, &length, 0), 0);
    // The legacy variant of the retries check reports 0 for the final reply.
    EXPECT_EQ(EMClientAPIRetriesRequired(reply), 0);
    delete[] reply;
    EXPECT_EQ(sleeps(), std::vector<unsigned>({1, 1}));
    int pages = 0;
    for (const Entry& e : requests_logged(2301)) pages += e.bytes.rfind("Get /tsllogin.htm", 0) == 0;
    // Each retry logs in again, so the login page is asked for three times: once for the first try
    // and once per retry.
    EXPECT_EQ(pages, 3);

    sleeps().clear();
    control("html 1");
    // Under level 1 the legacy path waits 30 seconds after the HTML page, where the bridge test
    // above under the default level did not retry.
    ASSERT_EQ(EMClientAPICommandEx(admin_legacy(host(2301)).c_str(), &reply, &length, 1), 0);
    delete[] reply;
    EXPECT_EQ(sleeps(), std::vector<unsigned>({30}));
}

TEST_F(WireTest, LegacyCondition18018WaitsFiveSecondsUnderFullAnalysis) {
    // The session key is 56 characters: 20, 4 and 32.
    const std::string key = std::string(20, 'K') + "0001" + std::string(32, 'k');
    // The login page carries the key as a SessionKey parameter, as the client reads it.
    const std::string page = "HTTP/1.1 200 OK\r\n\r\n<PARAM NAME=SessionKey VALUE=\"Tessel-KLMD=" + key + "\">\n";
    // The login answer sets a 56-character cookie.
    const std::string login = "HTTP/1.0 200 Ok\r\nSet-Cookie: Tessel-KLMD=" + std::string(56, 'S') + "\r\n\r\n";
    const std::string busy = "HTTP/1.1 200 OK\r\n\r\n<NotSuccessMsg><MessageNum>18018</MessageNum></NotSuccessMsg>";
    const std::string done = "HTTP/1.1 200 OK\r\n\r\n<SuccessMsg></SuccessMsg>";
    std::string address = simtest::unique_loopback_address();
    // The nine replies are played in order: three rounds of login page, login and answer, the
    // first two answers being 18018.
    FakeServer agent(address, 2301, {page, login, busy, page, login, busy, page, login, done}, true);
    ASSERT_TRUE(agent.listening());
    char* reply = nullptr;
    int length = 0;
    // Level 2 is the full analysis under which 18018 is retried.
    ASSERT_EQ(EMClientAPICommandEx(admin_legacy(address + ":2301").c_str(), &reply, &length, 2), 0);
    EXPECT_NE(std::string(reply).find("<SuccessMsg>"), std::string::npos);
    delete[] reply;
    EXPECT_EQ(sleeps(), std::vector<unsigned>({5, 5}));
    EXPECT_EQ(agent.requests(), 9);  // a fresh login before each retry
}

TEST_F(WireTest, LegacyRetrievals) {
    std::string address = simtest::unique_loopback_address();
    const std::string answer = "<m:GetResponse xmlns:m=\"FENN-URI\">\r\nline one\nline two\n</m:GetResponse>";
    FakeServer agent(address, 2301,
                     agent_script({answer, "<m:GetResponse xmlns:m=\"FENN-URI\">SGVsbG8=</m:GetResponse>",
                                   "<m:GetResponse xmlns:m=\"FENN-URI\">SGVsbG8=</m:GetResponse>", "no data"}),
                     true);
    ASSERT_TRUE(agent.listening());
    // Each call has new credentials, so each logs in.
    std::string local = dir_ + "/fetched.txt";
    // The user u1 is new, so the call logs in before the retrieval.
    ASSERT_EQ(EMClientAPIRetrieveFile(local.c_str(), "E1", address.c_str(), "2301", "u1", "p", 0), 0);
    // The CRLF after the opening tag is dropped; the lines inside the element are written as they
    // stand.
    EXPECT_EQ(read_file(local), "line one\nline two\n");
    std::vector<std::string> sent = agent.received();
    // Login page, login and the retrieval request.
    ASSERT_EQ(sent.size(), 3u);
    // Only the base name of the local path is sent as the file name.
    EXPECT_NE(sent[2].find("<Filename xsd:type=\"string\">fetched.txt</Filename>"), std::string::npos);
    EXPECT_NE(sent[2].find("<ElementID xsd:type=\"string\">E1</ElementID>"), std::string::npos);

    unsigned char out[16];
    // Filling with 0xff shows which bytes the call writes.
    std::memset(out, 0xff, sizeof out);
    ASSERT_EQ(EMClientAPIRetrieveControllerData(address.c_str(), "2301", "u2", "p", "E1", out, sizeof out, 1, 0), 0);
    // The payload is decoded into the buffer, and the bytes after it, up to the eighth, are
    // zeroed.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), std::string("Hello\0\0\0", 8));
    // Requests 3 to 5 belong to the second call; its last one asks for PerformanceData when the
    // flag is 1.
    EXPECT_NE(agent.received()[5].find("PerformanceData"), std::string::npos);
    // The same answer is refused into an 8-byte buffer.
    EXPECT_EQ(EMClientAPIRetrieveControllerData(address.c_str(), "2301", "u3", "p", "E1", out, 8, 0, 0),
              EMCLIENTAPI_BUFFERTOOSMALL_ERROR);
    // An answer without a payload element gives the no-data error.
    EXPECT_EQ(EMClientAPIRetrieveControllerData(address.c_str(), "2301", "u4", "p", "E1", out, sizeof out, 0, 0),
              EMCLIENTAPI_NOCONTROLLERDATA_ERROR);
    // A null buffer is reported as too small.
    EXPECT_EQ(EMClientAPIRetrieveControllerData(address.c_str(), "2301", "u5", "p", "E1", nullptr, 4, 0, 0),
              EMCLIENTAPI_BUFFERTOOSMALL_ERROR);
}

TEST_F(WireTest, ReplySplitOverManyReadsIsJoined) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string whole, pieces;
    // First the reply in one piece, for comparison.
    ASSERT_EQ(command(admin_legacy(host()), whole), 0);
    // 40-byte pieces: even the header block comes in several reads.
    control("split 40 1");
    // The joined pieces must equal the reply read in one go, byte for byte.
    ASSERT_EQ(command(admin_legacy(host()), pieces), 0);
    EXPECT_EQ(pieces, whole);
    control("split 40 1");
    // The legacy path over 2301 joins its pieces too: the whole envelope arrives.
    ASSERT_EQ(command(admin_legacy(host(2301)), pieces), 0);
    EXPECT_NE(pieces.find("</SOAP:Envelope>"), std::string::npos);
}

TEST_F(WireTest, ServerClosingMidReplyFailsAfterOneReconnection) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string reply;
    // The simulator drops the connection mid-reply once; the client reconnects once and the
    // request goes through.
    control("close 1");
    EXPECT_EQ(command(admin_legacy(host()), reply), 0);  // the one reconnection carries it
    control("close 2");
    // Dropped twice, the request fails with the receive error after its one reconnection.
    EXPECT_EQ(command(admin_legacy(host()), reply), EMCLIENTAPISOCKET_RECEIVE_ERROR);
    // A failed request leaves the reply empty.
    EXPECT_EQ(reply, "");
    // The failed connection is dropped; the next request opens a fresh one.
    EXPECT_EQ(command(admin_legacy(host()), reply), 0);
}

TEST_F(WireTest, SilentServerEndsInTimeoutNotAHang) {
    std::string address = simtest::unique_loopback_address();
    // Without a script the server answers nothing, so only the client's timeout can end the read.
    FakeServer silent(address, 12301);  // accepts through its backlog, never reads or answers
    ASSERT_TRUE(silent.listening());
    // A timeout of 1 keeps the test short.
    EMClientAPITNGSetTimeout(1);
    std::string reply;
    EXPECT_EQ(command(admin_legacy(address + ":12301"), reply), EMCLIENTAPISOCKET_RECEIVETIMEOUT_ERROR);
}

TEST_F(WireTest, NonXmlAnswers) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string reply;
    // The simulator answers without XML, as an authorization refusal.
    control("unauthorized");
    EXPECT_EQ(command(admin_legacy(host()), reply), EMCLIENTAPI_PERMISSIONDENIED_ERROR);
    // A wrong password is refused as well.
    EXPECT_EQ(command(legacy_request(host(), "administrator", "wrong"), reply), EMCLIENTAPI_PERMISSIONDENIED_ERROR);
    // The simulator answers once with text that is not a SOAP reply; the request after it
    // succeeds.
    control("garbage");
    EXPECT_EQ(command(admin_legacy(host()), reply), EMCLIENTAPITNG_SOAPSERVER_RESPONSE_INVALID_ERROR);
    EXPECT_EQ(command(admin_legacy(host()), reply), 0);
}

TEST_F(WireTest, CallerBufferMustHoldTheTerminator) {
    ASSERT_TRUE(start_sim()) << sim_.output();
    std::string reply;
    ASSERT_EQ(command(admin_legacy(host()), reply), 0);
    // One byte more than the reply, filled with 'x' so a missing terminator would show.
    std::vector<char> buffer(reply.size() + 1, 'x');
    // A size equal to the reply's length leaves no room for the terminating NUL and is refused.
    EXPECT_EQ(EMClientAPITNGCommand(admin_legacy(host()).c_str(), buffer.data(), static_cast<int>(reply.size()), 0),
              EMCLIENTAPI_BUFFERTOOSMALL_ERROR);
    EXPECT_EQ(EMClientAPITNGCommand(admin_legacy(host()).c_str(), buffer.data(), static_cast<int>(buffer.size()), 0),
              0);
    // With room for the NUL the buffer holds exactly the reply.
    EXPECT_EQ(std::string(buffer.data()), reply);
    // A zero size is refused as an invalid parameter rather than as too small.
    EXPECT_EQ(EMClientAPITNGCommand(admin_legacy(host()).c_str(), buffer.data(), 0, 0),
              EMCLIENTAPI_INVALIDPARAMETER_ERROR);
}

// The pool's bookkeeping, over connections a listener queues but never serves.
class PoolTest : public WireTest {
protected:
    // Two listeners at one fresh address accept connections through their backlog and never serve
    // them, so the pool can open and hold sockets without any traffic.
    void SetUp() override {
        WireTest::SetUp();
        address_ = simtest::unique_loopback_address();
        a_ = std::make_unique<FakeServer>(address_, 12301);
        b_ = std::make_unique<FakeServer>(address_, 12302);
        ASSERT_TRUE(a_->listening() && b_->listening());
    }
    // Takes a socket from the pool for port 12301; on failure the expectation fails and null comes
    // back.
    EMClientAPISocket* acquire() {
        EMClientAPISocket* s = nullptr;
        EXPECT_EQ(GetFreeSocket(address_.c_str(), "12301", s), 0);
        return s;
    }
    // The loopback address both listeners use.
    std::string address_;
    // Listeners on 12301 and 12302, kept alive for the whole test.
    std::unique_ptr<FakeServer> a_, b_;
};

TEST_F(PoolTest, InitializeFollowsTheServer) {
    // The first call for a server sets the pool up and returns 0; the same server again returns 1.
    EXPECT_EQ(Initialize(address_.c_str(), "12301"), 0);
    EXPECT_EQ(Initialize(address_.c_str(), "12301"), 1);
    acquire();
    acquire();
    // Each acquisition with every socket held opens one more.
    EXPECT_EQ(gSocketConnList.GetSize(), 2);
    // Switching to another port empties the pool and opens one connection to the new server.
    EXPECT_EQ(Initialize(address_.c_str(), "12302"), 0);
    EXPECT_EQ(gSocketConnList.GetSize(), 1);
    // No listener on 12303: the connect fails and the pool is left empty.
    EXPECT_EQ(Initialize(address_.c_str(), "12303"), EMCLIENTAPISOCKET_CONNECT_ERROR);
    EXPECT_EQ(gSocketConnList.GetSize(), 0);
    // The failed switch leaves the previous port recorded as 12302.
    EXPECT_EQ(gPrevServerPort, "12302");
}

TEST_F(PoolTest, AcquisitionPurgeAndCleanup) {
    ASSERT_EQ(Initialize(address_.c_str(), "12301"), 0);
    EMClientAPISocket* first = acquire();
    EMClientAPISocket* second = acquire();
    EMClientAPISocket* third = acquire();
    EXPECT_EQ(gSocketConnList.GetSize(), 3);
    third->UnLockSocket();
    // Acquisition returns the first idle socket rather than opening a new one.
    EXPECT_EQ(acquire(), third);  // the first idle one
    EXPECT_EQ(gSocketConnList.GetSize(), 3);
    // With all three held, a fourth is opened.
    acquire();  // all held: a fourth
    EXPECT_EQ(gSocketConnList.GetSize(), 4);

    // Two marked connections go one per acquisition.
    first->MarkForDelete();
    first->UnLockSocket();
    second->MarkForDelete();
    second->UnLockSocket();
    // One marked socket is purged and a new one opened, so the size stays at 4; the other marked
    // one waits for the next acquisition.
    acquire();
    EXPECT_EQ(gSocketConnList.GetSize(), 4);  // one purged, one opened
    acquire();
    // The second marked socket goes here, again replaced by a new one.
    EXPECT_EQ(gSocketConnList.GetSize(), 4);

    // Cleanup spares the held connections and drops the idle ones.
    EMClientAPISocket* idle = gSocketConnList.at(0);
    idle->UnLockSocket();
    EMClientAPITNGCleanup();
    // Four minus the one idle socket; every socket left is still held.
    EXPECT_EQ(gSocketConnList.GetSize(), 3);
    for (int i = 0; i < gSocketConnList.GetSize(); ++i) EXPECT_TRUE(gSocketConnList.at(i)->IsSocketInUse());
}

TEST_F(PoolTest, OpeningFailuresAndSendForms) {
    // A socket outside the pool, used directly.
    EMClientAPISocket s(0, 1);
    // Names under .invalid never resolve, so the resolve error is returned and no socket is
    // opened.
    EXPECT_EQ(s.OpenSoapConnection("no.such.host.invalid", "12301"), EMCLIENTAPISOCKET_RESOLVESERVERNAME_ERROR);
    EXPECT_EQ(s.IsSocketOpen(), 0);
    // The service-lookup seam fails, so the named service has no port.
    EMClientAPISetServiceLookup([](const char*, uint16_t*) { return -1; });
    EXPECT_EQ(s.OpenConnection(address_.c_str(), "wbem"), EMCLIENTAPISOCKET_FINDWBEMSERVICEPORT_ERROR);
    // The seam returns 12302 in network order, where the second listener waits.
    EMClientAPISetServiceLookup([](const char*, uint16_t* port) {
        *port = htons(12302);
        return 0;
    });
    EXPECT_EQ(s.OpenConnection(address_.c_str(), "wbem"), 0);
    EXPECT_EQ(s.CloseConnection(), 0);
    // After closing, sending is refused as not open.
    EXPECT_EQ(s.Send("abc"), EMCLIENTAPISOCKET_SOCKETNOTOPEN_ERROR);
    SString text;
    int n = -1;
    // Receiving on a closed socket is refused and also sets the length to 0.
    EXPECT_EQ(s.ReceiveSoapResponse(text, n), EMCLIENTAPISOCKET_SOCKETNOTOPEN_ERROR);
    EXPECT_EQ(n, 0);
}

}  // namespace
