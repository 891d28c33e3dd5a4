/*
 * Tests the object catalogue against a fake manager: refreshing one kind's list, numbering
 * duplicate names, looking up identifiers, showing and reading objects, and deleting with safety
 * checks and prompts. CatalogueTest builds on the session fixture and fills the session with a
 * manager, user, password and selected system. Each test queues FakeManager replies in the exact
 * order the code under test sends its requests. It then checks the catalogue, the printed output
 * and the request texts recorded in server.requests. A reply queued but never requested is simply
 * left unread.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "corvane_catalogue.h"
#include "corvane_generic.h"
#include "corvane_kinds.h"
#include "corvane_memory.h"
#include "corvane_object.h"
#include "corvane_sentence.h"
#include "fake_manager.h"
#include "session_fixture.h"

namespace {

// Fixture shared by every catalogue test and by the parameterised delete tests below.
class CatalogueTest : public SessionTest {
protected:
    // The base SetUp must run first because it creates pb. The credentials and cell identifier set
    // here are the values the request tests look for, such as "C1" inside ElementID.
    void SetUp() override {
        SessionTest::SetUp();
        s = pb->state;
        s->manager_name = ss_copy_string("array:12301");
        s->user_name = ss_copy_string("admin");
        s->user_password = ss_copy_string("secret");
        s->cell_name = ss_copy_string("Cheetah");
        s->cell_id = ss_copy_string("C1");
        s->label_path = ss_copy_string("");
    }
    // Walks the shared object list in stored order and keeps only entries of one kind, so suffix
    // order and per-kind replacement can be compared directly.
    std::vector<std::string> names(int kind) {
        std::vector<std::string> result;
        for (_object_info* e = s->object_list; e; e = e->next)
            if (e->kind == kind) result.push_back(e->name);
        return result;
    }
    // Frees the previous object name before copying the new one. Passing null leaves the command
    // with no object name, which the "Incomplete command" check relies on.
    void name(const char* object) {
        ss_deallocate_mem(s->object_name, "t", 1);
        s->object_name = object ? ss_copy_string(object) : nullptr;
    }

    // Borrowed from pb after SetUp; the fixture does not own it.
    session_state* s = nullptr;
    // Replies are consumed first in, first out, one per request the code sends.
    FakeManager server;
};

// One counter runs across the whole kind. The third "a" becomes a{1} and the fourth a{2}. "A"
// stays as it is. The second "b" becomes b{3}. The typed "a{1}" meets the earlier a{1} and becomes
// a{1}{4}. The last "a" becomes a{5}.
TEST_F(CatalogueTest, DuplicateNamesGetNumberedSuffixes) {
    server.reply(list_reply("Vdisks", {{"a", "1"}, {"b", "2"}, {"a", "3"}, {"a", "4"}, {"A", "5"}, {"b", "6"},
                                       {"a{1}", "7"}, {"a", "8"}}));
    ASSERT_EQ(ss_object_update(pb, kind_vdisk), 0);
    // The counter runs across the kind; a suffixed name that meets a later
    // equal name is suffixed again; case matters.
    EXPECT_EQ(names(kind_vdisk), (std::vector<std::string>{"a", "b", "a{1}", "a{2}", "A", "b{3}", "a{1}{4}",
                                                           "a{5}"}));
}

TEST_F(CatalogueTest, DuplicateRuleMatchesTheListWalk) {
    // "a{1}" first, then two "a": the second "a" is renamed to "a{1}" after the
    // walk has passed the first entry, so it is not renamed again.
    server.reply(list_reply("Hosts", {{"a{1}", "1"}, {"a", "2"}, {"a", "3"}}));
    ASSERT_EQ(ss_object_update(pb, kind_host), 0);
    // The list now holds "a{1}" twice, once with id 1 and once with id 3.
    EXPECT_EQ(names(kind_host), (std::vector<std::string>{"a{1}", "a", "a{1}"}));
    EXPECT_STREQ(ss_find_object_id(pb, kind_host, "a{1}")->id, "1");  // a lookup finds the first
}

// Three replies are queued up front. The third is consumed only by the second host refresh.
TEST_F(CatalogueTest, RefreshReplacesOnlyItsKindAndLookupsStayInKind) {
    server.reply(list_reply("Hosts", {{"h1", "H1"}, {"same", "H2"}}));
    server.reply(list_reply("Vdisks", {{"same", "V1"}}));
    server.reply(list_reply("Hosts", {{"h3", "H3"}}));
    ASSERT_EQ(ss_object_update(pb, kind_host), 0);
    ASSERT_EQ(ss_object_update(pb, kind_vdisk), 0);
    EXPECT_STREQ(ss_find_object_id(pb, kind_vdisk, "same")->id, "V1");
    EXPECT_STREQ(ss_find_object_id(pb, kind_host, "h1")->id, "H1");
    // "same" exists as a host and as a vdisk, but a lookup in another kind still finds nothing.
    EXPECT_EQ(ss_find_object_id(pb, kind_folder, "same"), nullptr);
    // This refresh drops h1 and the host "same" and leaves the vdisk entries untouched.
    ASSERT_EQ(ss_object_update(pb, kind_host), 0);
    EXPECT_EQ(names(kind_host), (std::vector<std::string>{"h3"}));
    EXPECT_STREQ(ss_find_object_id(pb, kind_host, "h3")->id, "H3");
    EXPECT_STREQ(ss_find_object_id(pb, kind_vdisk, "same")->id, "V1");
    EXPECT_EQ(names(kind_vdisk), (std::vector<std::string>{"same"}));
    // The error form of the lookup prints the message and returns null.
    EXPECT_EQ(ss_find_object_id_error(pb, kind_host, "h1"), nullptr);
    EXPECT_EQ(output(), "\nError: h1 not found");
}

// An empty host list still produces a full request. The ID element is empty for a list, and the
// Type element names the host kind as StorageClient.
TEST_F(CatalogueTest, ListRequestsAndGuards) {
    server.reply(list_reply("Hosts", {}));
    ASSERT_EQ(ss_object_update(pb, kind_host), 0);
    const std::string& request = server.requests.back();
    EXPECT_NE(request.find("<ID xsd:type=\"string\"></ID>\n<ElementID xsd:type=\"string\">C1</ElementID>\n"
                           "<UserPassword xsd:type=\"string\">secret</UserPassword>\n"
                           "<UserName xsd:type=\"string\">admin</UserName>\n"
                           "<Type xsd:type=\"string\">StorageClient</Type>\n"),
              std::string::npos)
        << request;

    // With the cell identifier gone, the refresh stops before sending anything.
    ss_deallocate_mem(s->cell_id, "t", 1);
    s->cell_id = nullptr;
    EXPECT_EQ(ss_object_update(pb, kind_host), 1);
    EXPECT_EQ(output(), "\nError: Command not valid until a system is selected (SELECT SYSTEM)");
    ss_deallocate_mem(s->manager_name, "t", 1);
    s->manager_name = nullptr;
    // With both missing, the manager message is printed, so the manager check comes first.
    EXPECT_EQ(ss_object_update(pb, kind_host), 1);
    EXPECT_EQ(output(), "\nError: Command not valid until a manager is selected (SELECT MANAGER)");
    // Only the first, unguarded refresh reached the server.
    EXPECT_EQ(server.requests.size(), 1u);
}

// The rows carry Name but no ID. The refresh fails and dumps each row's tokens under the label
// with its index.
TEST_F(CatalogueTest, RowWithoutIdentifierIsReported) {
    server.reply(legacy_reply("<LabelName xsd:type=\"u:string\">Disks</LabelName>\n"
                              "<ArrayOfString xsd:type=\"u:string[1,2]\">\n<Name>d1</Name>\n<Name>d2</Name>\n"
                              "</ArrayOfString>\n"));
    EXPECT_EQ(ss_object_update(pb, kind_disk), 1);
    EXPECT_EQ(output(), "\nError: Name \"Name\" and/or Id \"ID\" not found in token list"
                        "\n  Disks [0]:\n                        Name : d1\n  Disks [1]:\n"
                        "                        Name : d2");
}

// System lists say "on this Manager" and other kinds say "on this Cell". An empty list prints "No
// <label> found".
TEST_F(CatalogueTest, GenericShow) {
    server.reply(list_reply("Vdisks", {}));
    EXPECT_EQ(ss_generic_show(pb, kind_vdisk), 0);
    EXPECT_EQ(output(), "\nVdisks available on this Cell:\n  No Vdisks found");

    server.reply(list_reply("Systems", {{"Cheetah", "C1"}, {"Puma", "C2"}}));
    EXPECT_EQ(ss_generic_show(pb, kind_system), 0);
    EXPECT_EQ(output(), "\nSystems available on this Manager:\n  Cheetah\n  Puma");

    // With an object name set, a show resolves the name through a fresh list. It then reads the
    // object by its identifier, so two replies are consumed.
    name("Puma");
    server.reply(list_reply("Systems", {{"Cheetah", "C1"}, {"Puma", "C2"}}));
    server.reply(legacy_reply("<Name>Puma</Name>\n<SuccessMsg>ok</SuccessMsg>\n"));
    EXPECT_EQ(ss_generic_show(pb, kind_system), 0);
    EXPECT_EQ(output(), "\nPuma information:\n                      Name : Puma\n                SuccessMsg : ok");
    EXPECT_NE(server.requests.back().find("<ID xsd:type=\"string\">C2</ID>"), std::string::npos);

    // A name missing from the list fails before any read request is sent.
    name("Lynx");
    server.reply(list_reply("Systems", {{"Cheetah", "C1"}}));
    EXPECT_EQ(ss_generic_show(pb, kind_system), 1);
    EXPECT_EQ(output(), "\nError: Lynx not found");
}

// The show_full flag turns a listing into one read per object, taken in list order, with one reply
// queued per read.
TEST_F(CatalogueTest, FullListingShowsEveryObject) {
    s->command_flags |= show_full;
    server.reply(list_reply("Hosts", {{"h1", "H1"}, {"h2", "H2"}}));
    server.reply(legacy_reply("<Name>h1</Name>\n"));
    server.reply(legacy_reply("<Name>h2</Name>\n"));
    EXPECT_EQ(ss_generic_show(pb, kind_host), 0);
    EXPECT_EQ(output(), "\nHosts available on this Cell:\nh1 information:\n                      Name : h1\n"
                        "\nh2 information:\n                      Name : h2");

    // The read's failure text is printed after the heading.
    server.reply(list_reply("Hosts", {{"h1", "H1"}}));
    server.reply(failure_reply("Object is gone"));
    EXPECT_EQ(ss_generic_show(pb, kind_host), 1);  // a failed full listing fails the command
    EXPECT_EQ(output(), "\nHosts available on this Cell:\nError: Object is gone");
}

// The read by identifier takes its scellid from the selected system, C1, and names the vdisk kind
// as virtualdisk.
TEST_F(CatalogueTest, VdiskReadsByIdentifierUseTheVersion3Form) {
    server.reply("<SOAP:Envelope><Name>v</Name></SOAP:Envelope>");
    ASSERT_TRUE(ss_read_selected(pb, kind_vdisk, "V9"));
    const std::string& request = server.requests.back();
    EXPECT_NE(request.find("<getproperties>\n<scellid>C1</scellid>\n<objectid>V9</objectid>\n"
                           "<objecttype>virtualdisk</objecttype>\n</getproperties>\n"),
              std::string::npos)
        << request;
}

// A read is a request of its own: a command halfway through queuing its
// change keeps its sentences, request buffer, reply and selected system,
// whatever it looks up, on its own system or another.
TEST_F(CatalogueTest, LookupsLeaveTheCommandsRequestAlone) {
    // Each queued sentence goes to the head of the list, so "comments" ends up first and "Name"
    // second, as checked below.
    ss_replace_soap_sentence(pb, "Name", "new");
    ss_replace_soap_sentence(pb, "comments", "kept");
    // Pointers and contents are captured here so the checks after the lookups can prove none of
    // them were swapped or rebuilt.
    _soap_sent_info* queued = s->sentences;
    std::strcpy(s->soap_buffer, "the command's own request");
    s->soap_length = static_cast<uint32_t>(std::strlen(s->soap_buffer));
    char* selected = s->cell_id;
    _token_info* tree = s->tokens;

    server.reply(list_reply("Hosts", {{"h1", "H1"}}));
    EXPECT_EQ(ss_object_update(pb, kind_host), 0);
    server.reply(legacy_reply("<Name>h1</Name>\n"));
    EXPECT_TRUE(ss_read_selected(pb, kind_host, "H1"));
    server.reply(list_reply("Disk Groups", {{"dg", "G7"}}));
    std::string id;
    // The identifier comes back through the string argument. The list request targets C2 rather
    // than the selected C1.
    EXPECT_TRUE(ss_find_on_system(pb, kind_disk_group, "C2", "dg", id));
    EXPECT_EQ(id, "G7");
    EXPECT_NE(server.requests.back().find("<ElementID xsd:type=\"string\">C2</ElementID>"), std::string::npos);
    server.reply(failure_reply("No such object"));
    // A failed read returns false without disturbing the command's own state.
    EXPECT_FALSE(ss_read(pb, kind_vdisk, "C2", "V1"));

    EXPECT_EQ(s->sentences, queued);
    ASSERT_NE(queued, nullptr);
    EXPECT_STREQ(queued->name, "comments");
    EXPECT_STREQ(queued->value, "kept");
    ASSERT_NE(queued->next, nullptr);
    EXPECT_STREQ(queued->next->value, "new");
    EXPECT_EQ(queued->next->next, nullptr);
    EXPECT_STREQ(s->soap_buffer, "the command's own request");
    EXPECT_EQ(s->cell_id, selected);
    EXPECT_STREQ(s->cell_id, "C1");
    EXPECT_EQ(s->tokens, tree);
    EXPECT_EQ(s->response, nullptr);
    // Only the selected system's lists enter the catalogue; the lookup on C2 added nothing.
    EXPECT_EQ(names(kind_disk_group), std::vector<std::string>{});  // the other system's list stays its own
}

// Each case sets safe_delete, the input source and the typed answer. It then states the expected
// return value, whether the delete request was sent and the exact printed text. name becomes the
// test-name suffix.
struct DeleteCase {
    const char* name;
    uint8_t safe;
    int source;
    const char* answer;
    int result;
    bool sent;
    const char* printed;
};

class DeleteSafetyTest : public CatalogueTest, public ::testing::WithParamInterface<DeleteCase> {};

// Must match the printed warning byte for byte, because KeyboardConfirms compares the whole output
// against it.
const char system_warning[] =
    "\nThis command will destroy all customer data and delete all configuration\n"
    "information (GROUPS, STORAGE, HOSTS and LUNs) on this cell!"
    "\n\nAre you sure you wish to execute this command?\nIf so, type \"Yes\" (Note: case sensititve) ";

// The three replies are the system list that resolves Cheetah to C1, the vdisk list that shows
// storage remains, and the delete's success.
TEST_P(DeleteSafetyTest, SystemWithVdisks) {
    const DeleteCase& c = GetParam();
    s->options.safe_delete = c.safe;
    input_source = c.source;
    set_input(c.answer);
    name("Cheetah");
    server.reply(list_reply("Systems", {{"Cheetah", "C1"}}));
    server.reply(list_reply("Vdisks", {{"v1", "V1"}}));
    server.reply(success_reply());
    EXPECT_EQ(ss_delete_object(pb, kind_system), c.result);
    EXPECT_EQ(output(), c.printed);
    // When the delete is not sent, only the two list requests are made and the success reply stays
    // unread.
    EXPECT_EQ(server.requests.size(), c.sent ? 3u : 2u);
    if (c.sent) {
        EXPECT_NE(server.requests.back().find("SOAP Action:\"Delete\""), std::string::npos);
    }
}

// Safe delete refuses whatever is typed. At the keyboard only "Yes" with that exact case confirms,
// and "yes" aborts. Command files and the invocation line never prompt and print nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteSafetyTest,
    ::testing::Values(
        DeleteCase{"SafeDeleteRefuses", 1, input_keyboard, "Yes\n", 1, false,
                   "\nError: Cannot delete system when Vdisks are still present.\n"
                   "       Delete all storage on this cell first"},
        DeleteCase{"KeyboardConfirms", 0, input_keyboard, "Yes\n", 0, true, system_warning},
        DeleteCase{"KeyboardRefuses", 0, input_keyboard, "yes\n", 1, false,
                   "\nThis command will destroy all customer data and delete all configuration\n"
                   "information (GROUPS, STORAGE, HOSTS and LUNs) on this cell!"
                   "\n\nAre you sure you wish to execute this command?\nIf so, type \"Yes\" (Note: case sensititve) "
                   "\nCommand aborted\n"},
        DeleteCase{"FileDoesNotAsk", 0, input_command_file, "", 0, true, ""},
        DeleteCase{"InvocationLineDoesNotAsk", 0, input_invoke_line, "", 0, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A non-empty Lun element in the vdisk's properties blocks the delete after two requests, and no
// delete request is sent.
TEST_F(CatalogueTest, VdiskWithLunsAndDrGroupForms) {
    name("v1");
    server.reply(list_reply("Vdisks", {{"v1", "V1"}}));
    server.reply("<SOAP:Envelope><Lun>1</Lun></SOAP:Envelope>");
    EXPECT_EQ(ss_delete_object(pb, kind_vdisk), 1);
    EXPECT_EQ(output(), "\nError: Cannot delete Vdisks when LUNs are still present.\n"
                        "       Delete all LUNS associated with this STORAGE first");

    server.reply(list_reply("Vdisks", {{"v1", "V1"}}));
    server.reply("<SOAP:Envelope><Lun></Lun></SOAP:Envelope>");  // an empty Lun does not count
    server.reply(success_reply());
    EXPECT_EQ(ss_delete_object(pb, kind_vdisk), 0);

    // A DR group is deleted through the deleteobject form, using the drmgroup type and the
    // identifier resolved from the list.
    name("drg");
    server.reply(list_reply("DR_Groups", {{"drg", "D1"}}));
    server.reply(success_reply());
    EXPECT_EQ(ss_delete_object(pb, kind_dr_group), 0);
    EXPECT_NE(server.requests.back().find("<deleteobject>\n<scellid>C1</scellid>\n<objectid>D1</objectid>\n"
                                          "<objecttype>drmgroup</objecttype>\n</deleteobject>"),
              std::string::npos)
        << server.requests.back();

    // With no object name, the set fails before any request.
    name(nullptr);
    EXPECT_EQ(ss_set_object(pb, kind_host), 1);
    EXPECT_EQ(output(), "\nError: Incomplete command");
}

}  // namespace

namespace {

// An empty list says how the read went; a reply with neither rows nor an
// outcome is not an empty list, and the command fails instead of showing
// "No ... found".
TEST_F(CatalogueTest, ListWithoutRowsOrOutcomeFails) {
    // A list that reports success with no rows counts as empty and prints the "No Hosts found"
    // line.
    server.reply(list_reply("Hosts", {}));
    EXPECT_EQ(ss_generic_show(pb, kind_host), 0);
    EXPECT_EQ(output(), "\nHosts available on this Cell:\n  No Hosts found");

    // The label is present, but there are no rows and no outcome element, so the show fails with
    // status 1.
    server.reply(legacy_reply("<LabelName xsd:type=\"u:string\">Hosts</LabelName>\n<Other>x</Other>\n"));
    EXPECT_EQ(ss_generic_show(pb, kind_host), 1);
    EXPECT_EQ(output(), "\nError: The server's reply holds none of the elements this command reads");
}

}  // namespace

namespace {

// An object with an empty name ends the program; the reply being read is
// released first (under the sanitizers, a leak would change the status).
TEST_F(CatalogueTest, EmptyObjectNameEndsTheProgramWithoutLeaks) {
    // The threadsafe style re-runs the test binary for the child, so the exit happens in a fresh
    // process. The empty pattern accepts any stderr text, and only exit code 1 is checked.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            server.reply(list_reply("Hosts", {{"h1", "1"}, {"", "2"}}));
            set_input("\n");
            ss_object_update(pb, kind_host);
        },
        testing::ExitedWithCode(1), "");
}

}  // namespace
