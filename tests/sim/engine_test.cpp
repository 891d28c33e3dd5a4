/*
 * Drives the simulator engine from request document to parsed reply. The fixture loads the demo
 * scenario into a fresh model before each test. Each test builds a request with legacy_doc or
 * v3_doc, passes it to Engine::execute, parses the reply text with read_reply, and compares the
 * values with what the model holds. The reply checker is tested first, because every later
 * assertion depends on it reading replies the way the client does. The engine is built over the
 * same model the tests inspect, so changes a request makes show up in direct model reads straight
 * away.
 */
#include <gtest/gtest.h>

#include <string>

#include "reply_checker.h"
#include "requests.h"
#include "sim_engine.h"
#include "sim_scenario.h"

namespace {

using simtest::legacy_doc;
using simtest::read_reply;
using simtest::v3_doc;

// Each test gets its own model and engine, so changes one test makes never reach another.
class EngineTest : public ::testing::Test {
protected:
    // A failed load is fatal here, which stops the test body before it runs against an empty
    // model.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(talosim::load_scenario(talosim::demo_scenario(), model, error)) << error;
    }
    // Returns a reference into the live model, so tests see renames and deletions the engine has
    // just made.
    talosim::System& sys(const std::string& name) { return *model.find_system_by_name(name); }
    // Expects only that the reply parses, not that the request succeeded. Failure replies are
    // returned too, so callers can look for NotSuccessMsg and MessageNum.
    simtest::Reading run(const std::string& doc) {
        std::string reply = engine.execute(doc);
        simtest::Reading r = read_reply(reply);
        EXPECT_TRUE(r.ok) << r.error << "\n" << reply;
        return r;
    }
    // Sends a legacy Get with fields in the order ID, ElementID, UserName, Type. An empty id asks
    // for the list of objects of that type under the element. A non-empty id reads that one
    // object.
    simtest::Reading get(const std::string& type, const std::string& element, const std::string& id = "") {
        return run(legacy_doc("Get", {{"ID", id}, {"ElementID", element}, {"UserName", "u"}, {"Type", type}}));
    }

    // Must stay declared before engine: members are built in declaration order, and engine takes
    // model in its initializer.
    talosim::Model model;
    talosim::Engine engine{model};
};

// The checker must refuse what the client's tokenizer refuses, or the tests
// below would prove nothing.
TEST(ReplyChecker, RefusesWhatTheClientsTokenizerRefuses) {
    // Each document here must be refused. The cases are a declaration, nesting inside a plain
    // element, arrays whose declared dimensions disagree with the items they hold, a mismatched
    // closing tag, a truncated document and an unknown envelope opening.
    const char* refused[] = {
        "<?xml version=\"1.0\"?><SOAP:Envelope></SOAP:Envelope>",     // a declaration reads as an element
        "<SOAP:Envelope><a><b>1</b></a></SOAP:Envelope>",                // nesting in a plain element
        "<SOAP:Envelope><ArrayOfString xsd:type=\"u:string[2,2]\"><Name>a</Name><ID>1</ID></ArrayOfString></SOAP:Envelope>",
        "<SOAP:Envelope><ArrayOfString xsd:type=\"u:string[1,1]\"><Name>a</Name><ID>1</ID></ArrayOfString></SOAP:Envelope>",
        "<SOAP:Envelope><Name>a</ID></SOAP:Envelope>",
        "<SOAP:Envelope><Name>a",
        "<SOAP:Envelope xmlns=\"http://elsewhere/qxapiv3\"><x>1</x></SOAP:Envelope>",  // unknown envelope opening
    };
    for (const char* doc : refused) EXPECT_FALSE(read_reply(doc).ok) << doc;
    // In the accepted reply, the first array dimension counts items per row and the second counts
    // rows: [2,1] holding Name and ID is one row, which is why [2,2] and [1,1] are refused.
    // Trailing spaces on a label are trimmed, a self-closing element reads as an empty value, and
    // a label placed before a Category names that category.
    simtest::Reading r = read_reply(
        "<SOAP:Envelope><LabelName xsd:type=\"u:string\">Hosts  </LabelName><ArrayOfString xsd:type=\"u:string[2,1]\">"
        "<Name>h</Name><ID>1</ID></ArrayOfString><Empty/><LabelName xsd:type=\"u:string\">Ports</LabelName>"
        "<Category><Port>p</Port></Category></SOAP:Envelope>");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.array_label, "Hosts");
    EXPECT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(*r.find("Empty"), "");
    EXPECT_EQ(r.items.back().category, "Ports");
}

// For every object kind, the list must match model.list in count and order, with Name then ID in
// each row, and reading each object back by its id must return the same name and id.
TEST_F(EngineTest, EveryKindListsAndReadsBackUnderTheElementTable) {
    const std::string cheetah = sys("Cheetah").self.id;
    for (const char* t : {"Disk", "Folder", "StorageClient", "Monitor", "Storage", "PresentedUnit", "DiskGroup",
                          "DiskEvents", "ManagementEvents", "SystemEvents", "TerminationEvents", "WorldWideNames",
                          "Power", "drmgroup"}) {
        SCOPED_TRACE(t);
        simtest::Reading list = get(t, cheetah);
        auto objects = model.list(sys("Cheetah"), t);
        // Guards against an empty listing, which would let the row loop pass without checking
        // anything.
        ASSERT_FALSE(objects.empty());
        ASSERT_EQ(list.rows.size(), objects.size());
        EXPECT_FALSE(list.array_label.empty());
        EXPECT_NE(list.find("SuccessMsg"), nullptr);
        EXPECT_EQ(list.find("NotSuccessMsg"), nullptr);
        for (size_t i = 0; i < objects.size(); ++i) {
            ASSERT_EQ(list.rows[i].size(), 2u);
            EXPECT_EQ(list.rows[i][0], std::make_pair(std::string("Name"), objects[i]->name));
            EXPECT_EQ(list.rows[i][1], std::make_pair(std::string("ID"), objects[i]->id));
            simtest::Reading one = get(t, cheetah, objects[i]->id);
            ASSERT_NE(one.find("Name"), nullptr);
            EXPECT_EQ(*one.find("Name"), objects[i]->name);
            EXPECT_EQ(*one.find("ID"), objects[i]->id);
            EXPECT_NE(one.find("SuccessMsg"), nullptr);
        }
    }
    // An empty ElementID with type Element lists the systems themselves: three in the demo
    // scenario, with Cheetah in the second row.
    simtest::Reading systems = get("Element", "");
    ASSERT_EQ(systems.rows.size(), 3u);
    EXPECT_EQ(systems.rows[1][0].second, "Cheetah");
}

// Puma has no storage clients, so the reply carries no array rows but still reports success.
TEST_F(EngineTest, AnEmptyListHasNoArrayAndStillSucceeds) {
    simtest::Reading r = get("StorageClient", sys("Puma").self.id);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_NE(r.find("SuccessMsg"), nullptr);
}

// Checks the wording the version-3 read uses for a virtual disk: reply version 3.2, statuscode 0,
// a non-empty status description, and each policy spelled out in full rather than as a request
// keyword.
TEST_F(EngineTest, VirtualDiskReadsCarryTheVocabularyACaptureReadsBack) {
    talosim::Object* vd = model.find_by_name(sys("Cheetah"), "Storage", "\\Virtual Disks\\db_data\\ACTIVE");
    ASSERT_NE(vd, nullptr);
    // The capture reads a virtual disk through the version-3 call.
    std::string reply = engine.execute(
        v3_doc("getproperties", {{"scellid", sys("Cheetah").self.id}, {"objectid", vd->id}, {"objecttype", "virtualdisk"}}));
    EXPECT_NE(reply.find("<version>3.2</version>"), std::string::npos);
    simtest::Reading r = read_reply(reply);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(*r.find("statuscode"), "0");
    EXPECT_FALSE(r.find("statusdescription")->empty());
    EXPECT_EQ(*r.find("Name"), "\\Virtual Disks\\db_data\\ACTIVE");
    EXPECT_EQ(*r.find("Disk_Group"), "\\Disk Groups\\Default Disk Group");
    EXPECT_EQ(*r.find("Capacity_Req"), "10 GB");
    EXPECT_EQ(*r.find("Redundancy"), "VRAID5");
    EXPECT_EQ(*r.find("Write_cache_Policy"), "Mirrored write-back");
    EXPECT_EQ(*r.find("Read_cache_Policy"), "On");
    EXPECT_EQ(*r.find("Write_Protect"), "No");
    EXPECT_EQ(*r.find("Preferred_path"), "Path A-Failover only");
    EXPECT_EQ(*r.find("Lun"), "1");
    EXPECT_EQ(*r.find("StorageClientName"), "\\Hosts\\dbserver1");
    // The only category in a virtual disk read is its presentations.
    EXPECT_EQ(r.categories, std::vector<std::string>{"Presentations"});

    // A host's ports come back as repeated Port elements in a category.
    talosim::Object* host = model.find_by_name(sys("Cheetah"), "StorageClient", "\\Hosts\\dbserver1");
    // A host read repeats Port once for each port: two for dbserver1.
    simtest::Reading h = get("StorageClient", sys("Cheetah").self.id, host->id);
    EXPECT_EQ(h.count("Port"), 2);
    EXPECT_EQ(*h.find("Operating_system"), "WINDOWS");
    EXPECT_EQ(*h.find("IPAddress"), "Dynamic IP Assignment");
}

// In a DR group read, the nth occurrence of a tag belongs to the nth object. Occurrence 1
// describes the group, occurrence 2 its member virtual disk, and the first scellid and scellname
// name the destination system Puma.
TEST_F(EngineTest, DrGroupReadNamesTheGroupFirstAndTheDestinationSystem) {
    talosim::Object* group = model.find_by_name(sys("Cheetah"), "drmgroup", "DRG_Orders");
    ASSERT_NE(group, nullptr);
    simtest::Reading r = run(
        v3_doc("getproperties", {{"scellid", sys("Cheetah").self.id}, {"objectid", group->id}, {"objecttype", "drmgroup"}}));
    EXPECT_EQ(*r.find("objectname", 1), "DRG_Orders");
    EXPECT_EQ(*r.find("objectname", 2), "\\Virtual Disks\\orders\\ACTIVE");
    EXPECT_EQ(*r.find("objectid", 1), group->id);
    EXPECT_EQ(*r.find("scellid", 1), sys("Puma").self.id);
    EXPECT_EQ(*r.find("scellname", 1), "Puma");
    EXPECT_EQ(*r.find("drmmode"), "source");
    EXPECT_EQ(*r.find("accessmode"), "readonly");

    // The member's own read leads to its remote copy.
    simtest::Reading member = run(v3_doc(
        "getproperties", {{"scellid", sys("Cheetah").self.id}, {"objectid", *r.find("objectid", 2)}, {"objecttype", "virtualdisk"}}));
    EXPECT_EQ(*member.find("remotescellid"), sys("Puma").self.id);
    const talosim::Object* remote = model.find(sys("Puma"), "Storage", *member.find("remotevirtualdiskid"));
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->prop("drmmode"), "destination");
}

// Each case fails in a different way: unknown object id, unknown element, unknown type, unknown
// operation, a truncated document, a version-3 read of a missing object, and a version-3 create
// with too few fields. Every case must still produce a parseable reply with a positive MessageNum.
TEST_F(EngineTest, FailedReadsCarryAFailureMessageWithItsNumber) {
    struct Case {
        std::string doc;
        bool v3;
    } cases[] = {
        {legacy_doc("Get", {{"ID", "nope"}, {"ElementID", sys("Cheetah").self.id}, {"Type", "Storage"}}), false},
        {legacy_doc("Get", {{"ID", ""}, {"ElementID", "nope"}, {"Type", "Storage"}}), false},
        {legacy_doc("Get", {{"ID", ""}, {"ElementID", sys("Cheetah").self.id}, {"Type", "Bogus"}}), false},
        {legacy_doc("Frobnicate", {{"Type", "Storage"}}), false},
        {"<SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\"><m:Get xmlns:m=\"FENN-URI\"><Type>", false},
        {v3_doc("getproperties", {{"scellid", sys("Cheetah").self.id}, {"objectid", "nope"}, {"objecttype", "virtualdisk"}}), true},
        {v3_doc("createobject", {{"objecttype", "drmgroup"}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        simtest::Reading r = run(c.doc);
        ASSERT_NE(r.find("NotSuccessMsg"), nullptr);
        EXPECT_EQ(r.find("SuccessMsg"), nullptr);
        ASSERT_NE(r.find("MessageNum"), nullptr);
        EXPECT_GT(std::stoi(*r.find("MessageNum")), 0);
        // Version-3 failures report the same number twice, once as statuscode and once as
        // MessageNum.
        if (c.v3) {
            EXPECT_EQ(*r.find("statuscode"), *r.find("MessageNum"));
        }
    }
}

// Initializes the demo's uninitialized system with a legacy Create of type Element, prefixing ID
// and Type to whatever fields each attempt adds.
TEST_F(EngineTest, AddSystemInitializesTheUninitializedSystem) {
    talosim::System& target = sys("Uninitialized Storage System");
    const std::string id = target.self.id;
    auto create = [&](simtest::Sentences extra) {
        extra.insert(extra.begin(), {{"ID", id}, {"Type", "Element"}});
        return run(legacy_doc("Create", extra));
    };
    // Each refusal targets one rule: too few devices, a name Puma already uses, a comma in the
    // name, and no name at all. None of them may initialize the system.
    simtest::Reading too_few = create({{"Name", "Lynx"}, {"DeviceCount", "7"}});
    EXPECT_NE(too_few.find("NotSuccessMsg"), nullptr);
    EXPECT_NE(create({{"Name", "Puma"}}).find("NotSuccessMsg"), nullptr);      // name in use
    EXPECT_NE(create({{"Name", "Ly,nx"}}).find("NotSuccessMsg"), nullptr);     // forbidden character
    EXPECT_NE(create({{"DeviceCount", "8"}}).find("NotSuccessMsg"), nullptr);  // no name
    EXPECT_FALSE(target.initialized);

    // The default disk group is of the type asked for: its disks too.
    EXPECT_NE(create({{"Name", "Lynx"}, {"DeviceCount", "10"}, {"scdisktype", "Near-Online"}}).find("NotSuccessMsg"),
              nullptr);
    EXPECT_FALSE(target.initialized);
    // RavenID is stored as the system's Console_LUN_ID, and SparePolicy becomes the group's
    // Disk_Failure_Protection_Level.
    simtest::Reading ok = create({{"Name", "Lynx"}, {"comments", "new"}, {"RavenID", "7"}, {"DeviceCount", "10"},
                                  {"scdisktype", "Online"}, {"SparePolicy", "Double"}});
    ASSERT_NE(ok.find("SuccessMsg"), nullptr);
    EXPECT_EQ(ok.find("NotSuccessMsg"), nullptr);
    EXPECT_TRUE(target.initialized);
    EXPECT_EQ(target.self.name, "Lynx");
    EXPECT_EQ(target.self.prop("Console_LUN_ID"), "7");

    simtest::Reading groups = get("DiskGroup", id);
    ASSERT_EQ(groups.rows.size(), 1u);
    EXPECT_EQ(groups.rows[0][0].second, "\\Disk Groups\\Default Disk Group");
    simtest::Reading group = get("DiskGroup", id, groups.rows[0][1].second);
    EXPECT_EQ(*group.find("Total_Disks"), "10");
    EXPECT_EQ(*group.find("Disk_Failure_Protection_Level"), "Double");
    EXPECT_EQ(*group.find("DiskGroup_DiskType"), "Online");
    EXPECT_EQ(*group.find("Total_capacity"), "1460 GB");  // ten disks of 146 GB
    // The disk names are checked by prefix, since rfind with position 0 only matches at the start.
    // Ten disks must be in the default group and two left ungrouped.
    int grouped = 0, ungrouped = 0;
    for (const auto& row : get("Disk", id).rows) {
        grouped += row[0].second.rfind("\\Disk Groups\\Default Disk Group\\Disk ", 0) == 0;
        ungrouped += row[0].second.rfind("\\Disk Groups\\Ungrouped Disks\\Disk ", 0) == 0;
    }
    EXPECT_EQ(grouped, 10);
    EXPECT_EQ(ungrouped, 2);
    simtest::Reading folders = get("Folder", id);
    // Initialization creates three folders, with the virtual disk root listed first.
    ASSERT_EQ(folders.rows.size(), 3u);
    EXPECT_EQ(folders.rows[0][0].second, "\\Virtual Disks\\");
    EXPECT_EQ(get("Power", id).rows.size(), 2u);

    // A second Create on a system that is already initialized is refused.
    EXPECT_NE(create({{"Name", "Again"}}).find("NotSuccessMsg"), nullptr);  // already initialized
}

// The scenario lists six 300 GB Near-Online disks before eight 146 GB disks with no type. An
// Online request for eight devices must skip the first entry and take the eight later disks: 8 ×
// 146 = 1168 GB. All six Near-Online disks stay ungrouped.
TEST_F(EngineTest, AddSystemTakesDisksOfItsTypeWhereverTheyAreListed) {
    std::string error;
    ASSERT_TRUE(talosim::load_scenario(R"({"systems": [{"name": "Empty", "initialized": false, "disks": [
        {"count": 6, "capacity": "300 GB", "disktype": "Near-Online"}, {"count": 8, "capacity": "146 GB"}]}]})",
                                       model, error))
        << error;
    const std::string id = sys("Empty").self.id;
    simtest::Reading ok = run(legacy_doc(
        "Create", {{"ID", id}, {"Type", "Element"}, {"Name", "Lynx"}, {"DeviceCount", "8"}, {"scdisktype", "Online"}}));
    ASSERT_NE(ok.find("SuccessMsg"), nullptr);
    simtest::Reading groups = get("DiskGroup", id);
    ASSERT_EQ(groups.rows.size(), 1u);
    EXPECT_EQ(*get("DiskGroup", id, groups.rows[0][1].second).find("Total_capacity"), "1168 GB");  // 8 x 146 GB
    int near_online_free = 0;
    for (const auto& row : get("Disk", id).rows) {
        simtest::Reading disk = get("Disk", id, row[1].second);
        near_online_free += *disk.find("Disk_Type") == "Near-Online" && row[0].second.find("Ungrouped") != std::string::npos;
    }
    EXPECT_EQ(near_online_free, 6);
}

// Set refusals cover a name Cheetah already holds, RavenID 32768, and a 33-character name. A valid
// rename with a comment then succeeds, and after it the system is found as Jaguar.
TEST_F(EngineTest, SetAndDeleteSystem) {
    const std::string id = sys("Puma").self.id;
    auto set = [&](simtest::Sentences extra) {
        extra.insert(extra.begin(), {{"ID", id}, {"Type", "Element"}});
        return run(legacy_doc("Set", extra));
    };
    EXPECT_NE(set({{"Name", "Cheetah"}}).find("NotSuccessMsg"), nullptr);
    EXPECT_NE(set({{"RavenID", "32768"}}).find("NotSuccessMsg"), nullptr);
    EXPECT_NE(set({{"Name", std::string(33, 'x')}}).find("NotSuccessMsg"), nullptr);
    ASSERT_NE(set({{"Name", "Jaguar"}, {"comments", "renamed"}}).find("SuccessMsg"), nullptr);
    EXPECT_EQ(sys("Jaguar").self.prop("Comments"), "renamed");
    ASSERT_NE(set({}).find("SuccessMsg"), nullptr);  // a set naming no property changes nothing

    // Deleting a system uninitializes it and drops its virtual disks. Its eight disks stay, listed
    // as ungrouped.
    simtest::Reading del = run(legacy_doc("Delete", {{"ID", id}, {"Type", "Element"}}));
    ASSERT_NE(del.find("SuccessMsg"), nullptr);
    talosim::System* s = model.find_system(id);
    EXPECT_FALSE(s->initialized);
    EXPECT_TRUE(get("Storage", id).rows.empty());
    EXPECT_EQ(get("Disk", id).rows.size(), 8u);  // the hardware stays, ungrouped
    EXPECT_NE(get("Disk", id).rows[0][0].second.find("Ungrouped Disks"), std::string::npos);
    // The source side of the DR group has lost its partner.
    simtest::Reading group = run(v3_doc("getproperties", {{"scellid", sys("Cheetah").self.id},
                                                          {"objectid", model.find_by_name(sys("Cheetah"), "drmgroup", "DRG_Orders")->id},
                                                          {"objecttype", "drmgroup"}}));
    // Once Puma is gone, the Cheetah DR group read carries no destination scellid. Deleting the
    // same system again is refused.
    EXPECT_EQ(group.find("scellid"), nullptr);
    EXPECT_NE(run(legacy_doc("Delete", {{"ID", id}, {"Type", "Element"}})).find("NotSuccessMsg"), nullptr);
}

TEST_F(EngineTest, ManagerDiagnosticsAnswerWhatTheClientExtracts) {
    const std::string cheetah = sys("Cheetah").self.id;
    // Checks the manager version string the client pulls out of getsysteminfo.
    std::string version = engine.execute(v3_doc("getsysteminfo", {}));
    EXPECT_NE(version.find("<emversion>SIM-4.0.0</emversion>"), std::string::npos);
    EXPECT_NE(version.find("<embuild>"), std::string::npos);

    std::string list = engine.execute(v3_doc("getobjectlist", {{"scellid", cheetah}, {"objecttype", "disk"}}));
    size_t objects = 0;
    // Every objectid in the disk list must be followed by an objectname and then an objecthexuid.
    // If objectname is missing, the search from npos also returns npos, so the assertion still
    // fails.
    for (size_t p = list.find("<objectid>"); p != std::string::npos; p = list.find("<objectid>", p + 1)) {
        ++objects;
        size_t name = list.find("<objectname>", p);
        size_t uid = list.find("<objecthexuid>", name);
        ASSERT_NE(uid, std::string::npos);
    }
    EXPECT_EQ(objects, model.list(sys("Cheetah"), "Disk").size());

    const std::string disk = model.list(sys("Cheetah"), "Disk")[0]->id;
    // Starting an exercise on one disk makes the summary count one. A missing disk returns
    // statuscode 7. After a stop, the summary counts zero.
    EXPECT_TRUE(read_reply(engine.execute(v3_doc("startdiskexercise", {{"scellid", cheetah}, {"diskid", disk}}))).ok);
    EXPECT_NE(engine.execute(v3_doc("diskexercisesummary", {{"scellid", cheetah}})).find("Disks under test: 1;"),
              std::string::npos);
    EXPECT_NE(engine.execute(v3_doc("startdiskexercise", {{"scellid", cheetah}, {"diskid", "nope"}})).find("<statuscode>7<"),
              std::string::npos);
    engine.execute(v3_doc("stopdiskexercise", {{"scellid", cheetah}}));
    EXPECT_NE(engine.execute(v3_doc("diskexercisesummary", {{"scellid", cheetah}})).find("Disks under test: 0;"),
              std::string::npos);

    // A legacy Get of type file returns the simulated file text directly inside GetResponse, not
    // as tagged values.
    std::string file = engine.execute(legacy_doc("Get", {{"ID", ""}, {"ElementID", cheetah}, {"Type", "file"}, {"Filename", "trace.log"}}));
    EXPECT_NE(file.find("<m:GetResponse xmlns:m=\"FENN-URI\">\nSimulated file trace.log"), std::string::npos);
    EXPECT_NE(file.find("</m:GetResponse>"), std::string::npos);
}

TEST_F(EngineTest, ChangeHandlersCanBeAddedPerOperationAndType) {
    // Registers a handler for Create on Folder. The handler's done message becomes the reply's
    // SuccessMsg.
    engine.on("Create", "Folder", [](talosim::Model&, const talosim::Request& req, talosim::System* s) {
        return s ? talosim::Outcome::done("made " + req.get("Name")) : talosim::Outcome::fail("no system", 7);
    });
    simtest::Reading r = run(legacy_doc("Create", {{"ElementID", sys("Cheetah").self.id}, {"Name", "x"}, {"Type", "Folder"}}));
    EXPECT_EQ(*r.find("SuccessMsg"), "made x");
}

}  // namespace
