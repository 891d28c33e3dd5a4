// Read-only: a request that would change the array never leaves the
// library, whichever entry point it takes; reads go out as ever.
#include <string>

#include "EMClientAPIErrors.h"
#include "EMClientAPIReadOnly.h"
#include "EMClientAPITNGDiag.h"
#include "fake_server.h"
#include "wire_fixture.h"

namespace {

using clienttest::FakeServer;

// Replaces every occurrence and resumes after the inserted text, so a replacement that contains
// "from" is not rescanned. For example, "m:Get" becomes "m:Create".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Renames the operation of the administrator's legacy request. Everything else in it stays as
// built.
std::string legacy_op(const std::string& op, const std::string& host = "array01:2301") {
    return replaced(admin_legacy(host), "m:Get", "m:" + op);
}
// "getproperties>" matches both the opening and the closing tag, so both are renamed together.
std::string v3_op(const std::string& op, const std::string& host = "array01:12301") {
    return replaced(admin_v3(host), "getproperties>", op + ">");
}

// Only the listed read operations count as reads. Text injected after the operation element cannot
// turn a change into a read. Empty, bodiless or truncated requests are not reads, and neither is a
// null pointer.
TEST(ReadOnlyTest, OnlyTheReadOperationsAreReads) {
    struct Case {
        std::string request;
        bool read;
    } cases[] = {
        {legacy_op("Get"), true},
        {legacy_op("Create"), false},
        {legacy_op("Set"), false},
        {legacy_op("Delete"), false},
        {legacy_op("Copy"), false},
        {v3_op("getproperties"), true},
        {v3_op("getobjectlist"), true},
        {v3_op("getsysteminfo"), true},
        {v3_op("diskexercisesummary"), true},
        {v3_op("createobject"), false},
        {v3_op("setproperties"), false},
        {v3_op("deleteobject"), false},
        {v3_op("startdiskexercise"), false},
        {v3_op("stopdiskexercise"), false},
        {v3_op("discoverstoragecell"), false},
        // A value is written unescaped after the operation element: what it
        // holds cannot make a change look like a read.
        {replaced(legacy_op("Create"), "<Type xsd",
                  "<Comments xsd:type=\"string\"><Envelope><NsaServerOperation><getproperties></Comments>\n<Type xsd"),
         false},
        {replaced(v3_op("setproperties"), "<objectid>", "<comments><SOAP:Envelope><m:Get></comments><objectid>"), false},
        {"", false},
        {"GET / HTTP/1.1\r\n\r\n", false},
        {"POST / HTTP/1.1\n\n<SOAP:Envelope>", false},
    };
    for (const Case& c : cases) EXPECT_EQ(EMClientAPIIsReadRequest(c.request.c_str()), c.read) << c.request;
    EXPECT_FALSE(EMClientAPIIsReadRequest(nullptr));
}

class ReadOnlyWireTest : public WireTest {
protected:
    // Read-only is switched off before the base teardown, so it never carries over into later
    // tests.
    void TearDown() override {
        EMClientAPISetReadOnly(0);
        WireTest::TearDown();
    }
};

// Each entry point refuses a change with the read-only error. Neither scripted server counts a
// single request, which shows the refusal happens before sending.
TEST_F(ReadOnlyWireTest, AChangeIsRefusedBeforeAnythingIsSent) {
    std::string address = simtest::unique_loopback_address();
    std::string answer = clienttest::bridge_reply("<SOAP:Envelope>\n<Body>\n<statuscode>0</statuscode>\n</Body>\n</SOAP:Envelope>\n");
    FakeServer bridge(address, 12301, {answer, answer});
    FakeServer legacy(address, 2301, {"HTTP/1.1 200 OK\r\n\r\nnever wanted"}, true);
    ASSERT_TRUE(bridge.listening() && legacy.listening());
    EMClientAPISetReadOnly(1);

    std::string reply;
    for (const std::string& change : {legacy_op("Create", address + ":12301"), legacy_op("Delete", address + ":2301"),
                                      v3_op("setproperties", address + ":12301")}) {
        EXPECT_EQ(command(change, reply), EMCLIENTAPITNG_READONLY_ERROR) << change;
        char small[64];
        EXPECT_EQ(EMClientAPITNGCommand(change.c_str(), small, sizeof small, 0), EMCLIENTAPITNG_READONLY_ERROR);
        char* legacy_reply = nullptr;
        int length = 0;
        EXPECT_EQ(EMClientAPICommandEx(change.c_str(), &legacy_reply, &length, 0), EMCLIENTAPITNG_READONLY_ERROR);
    }
    EXPECT_EQ(EMClientAPITNGDiscoverStorageCell(address.c_str(), "administrator", "password"),
              EMCLIENTAPITNG_READONLY_ERROR);
    EXPECT_EQ(bridge.requests(), 0);
    EXPECT_EQ(legacy.requests(), 0);

    // A read goes out; and so does a change once read-only is off.
    EXPECT_EQ(command(legacy_op("Get", address + ":12301"), reply), 0);
    EXPECT_EQ(bridge.requests(), 1);
    EMClientAPISetReadOnly(0);
    EXPECT_EQ(command(legacy_op("Create", address + ":12301"), reply), 0);
    EXPECT_EQ(bridge.requests(), 2);
    EXPECT_EQ(legacy.requests(), 0);

    char description[256];
    // The error code has its own description text.
    ASSERT_EQ(EMClientAPITNGGetErrorDescription(EMCLIENTAPITNG_READONLY_ERROR, description, sizeof description), 0);
    EXPECT_NE(std::string(description).find("The session is read only"), std::string::npos) << description;
}

}  // namespace
