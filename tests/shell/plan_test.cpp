/*
 * Tests the change plan between two capture scripts. PlanTest wraps each command set in the header
 * and trailer a capture writes and stores it in a per-test temporary directory. It reads each file
 * into an ss_script_state, then compares old against new with ss_plan. ss_plan_text renders one
 * line per object: "~" for changed properties, "+" for added, "-" for removed. Other tests cover
 * error messages naming file and line, and ss_capture_files expanding a capture name into its step
 * files.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corvane_plan.h"
#include "session_fixture.h"

namespace {

namespace fs = std::filesystem;

// What a capture writes around its commands; its time, manager and
// checksum lines differ from one capture to the next.
std::string header(const char* when, const char* manager) {
    return std::string("! \n! TALO CAPTURE script checksum start\n! \n! CAPTURE CONFIGURATION Step1A on ") + when +
           "\n! \n! Manager: " + manager + "\n! System: Lynx\n! \nSET OPTIONS ON_ERROR=HALT_ON_ERROR\n";
}
// Old and new trailers carry different checksums, yet identical bodies give an empty plan, so the
// checksum lines play no part in the comparison.
std::string trailer(const char* sum) { return std::string("! \n! TALO CAPTURE script checksum end: ") + sum + "\n"; }

class PlanTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // mkdtemp fills in the XXXXXX in place, so pattern holds the created directory's path
        // afterwards.
        char pattern[] = "/tmp/talo_plan_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // The directory is removed before the base teardown runs, and this happens even when a test
    // fails partway.
    void TearDown() override {
        fs::remove_all(dir_);
        SessionTest::TearDown();
    }
    std::string write(const char* name, const std::string& text) {
        std::string path = (dir_ / name).string();
        // The temporary ofstream is closed at the end of this statement, so the file is complete
        // before any reader opens it.
        std::ofstream(path) << text;
        return path;
    }
    // The plan from one set of commands to another, each in a capture's frame.
    std::string plan(const std::string& before, const std::string& after) {
        // states[0] is the old capture and states[1] the new one. Their day, manager and checksum
        // lines differ on purpose, to show the plan ignores them.
        ss_script_state states[2];
        std::string error;
        EXPECT_TRUE(states[0].read(write("old.txt", header("Mon", "a:12301") + before + trailer("0badf00d")), error))
            << error;
        EXPECT_TRUE(states[1].read(write("new.txt", header("Tue", "b:12301") + after + trailer("12345678")), error))
            << error;
        return ss_plan_text(ss_plan(states[0], states[1]));
    }
    fs::path dir_;
};

struct PlanCase {
    const char* what;
    const char* before;
    const char* after;
    const char* plan;
};

// Expected plans list objects by name within a kind. Changes appear as "old → new", with "(none)"
// where a value was absent. A NO keyword pair is named by its positive word, as in READ_CACHE
// READ_CACHE → NOREAD_CACHE. Effects of later SET lines are folded into the object, and a rename
// shows up as a removal plus an addition.
const PlanCase plan_cases[] = {
    {"identical, headers aside", "ADD FOLDER \"\\Hosts\\Lab\" COMMENT=\"x y\"\n",
     "ADD FOLDER \"\\Hosts\\Lab\" COMMENT=\"x y\"\n", ""},
    {"a system added, a system changed", "ADD SYSTEM \"Lynx\" DEVICE_COUNT=8 COMMENT=\"Main\"\n",
     "ADD SYSTEM \"Lynx\" DEVICE_COUNT=12 COMMENT=\"Main\"\nADD SYSTEM \"Ocelot\" DEVICE_COUNT=8\n",
     "~ system Lynx: DEVICE_COUNT 8 \u2192 12\n+ system Ocelot: DEVICE_COUNT=8\n"},
    {"disk groups: added, removed, and one changed by a SET",
     "ADD DISK_GROUP \"\\Disk Groups\\Old\" DEVICE_COUNT=8\nSET DISK_GROUP \"\\Disk Groups\\Default Disk Group\" "
     "OCCUPANCY_ALARM=95\n",
     "ADD DISK_GROUP \"\\Disk Groups\\New\" DEVICE_COUNT=6 DISKGROUP_DISKTYPE=NEARONLINE\nSET DISK_GROUP "
     "\"\\Disk Groups\\Default Disk Group\" OCCUPANCY_ALARM=80\n",
     "~ disk group \\Disk Groups\\Default Disk Group: OCCUPANCY_ALARM 95 \u2192 80\n"
     "+ disk group \\Disk Groups\\New: DEVICE_COUNT=6, DISKGROUP_DISKTYPE=NEARONLINE\n"
     "- disk group \\Disk Groups\\Old\n"},
    {"folders: a comment gained, one removed",
     "ADD FOLDER \"\\Virtual Disks\\A\"\nADD FOLDER \"\\Virtual Disks\\B\"\n",
     "ADD FOLDER \"\\Virtual Disks\\A\" COMMENT=\"Year 2026\"\n",
     "~ folder \\Virtual Disks\\A: COMMENT (none) \u2192 \"Year 2026\"\n- folder \\Virtual Disks\\B\n"},
    {"hosts: a port added by a later SET, an operating system changed",
     "ADD HOST \"\\Hosts\\db\" OPERATING_SYSTEM=WINDOWS WORLD_WIDE_NAME=5000-1FE1-0015-2C01\n",
     "ADD HOST \"\\Hosts\\db\" OPERATING_SYSTEM=SOLARIS WORLD_WIDE_NAME=5000-1FE1-0015-2C01\n"
     "SET HOST \"\\Hosts\\db\" ADD_WORLD_WIDE_NAME=5000-1FE1-0015-2C02\n",
     "~ host \\Hosts\\db: OPERATING_SYSTEM WINDOWS \u2192 SOLARIS, WORLD_WIDE_NAME 5000-1FE1-0015-2C01 \u2192 "
     "\"5000-1FE1-0015-2C01, 5000-1FE1-0015-2C02\"\n"},
    {"virtual disks: size and a NO pair changed, one added with its keywords",
     "ADD VDISK \"\\Virtual Disks\\v\" DISK_GROUP=\"\\Disk Groups\\Default Disk Group\" SIZE=10 READ_CACHE "
     "WAIT_FOR_COMPLETION\n",
     "ADD VDISK \"\\Virtual Disks\\v\" DISK_GROUP=\"\\Disk Groups\\Default Disk Group\" SIZE=20 NOREAD_CACHE "
     "WAIT_FOR_COMPLETION\nADD VDISK \"\\Virtual Disks\\w\" SIZE=1 REDUNDANCY=VRAID0 NOWRITE_PROTECT\n",
     "~ virtual disk \\Virtual Disks\\v: READ_CACHE READ_CACHE \u2192 NOREAD_CACHE, SIZE 10 \u2192 20\n"
     "+ virtual disk \\Virtual Disks\\w: REDUNDANCY=VRAID0, SIZE=1, NOWRITE_PROTECT\n"},
    {"LUNs by host and virtual disk: renumbered, added, removed",
     "ADD LUN 1 VDISK=\"\\Virtual Disks\\v\\ACTIVE\" HOST=\"\\Hosts\\a\"\n"
     "ADD LUN 2 VDISK=\"\\Virtual Disks\\v\\ACTIVE\" HOST=\"\\Hosts\\b\"\n",
     "ADD LUN 3 VDISK=\"\\Virtual Disks\\v\\ACTIVE\" HOST=\"\\Hosts\\a\"\n"
     "ADD LUN 2 VDISK=\"\\Virtual Disks\\w\\ACTIVE\" HOST=\"\\Hosts\\b\"\n",
     "~ LUN \\Hosts\\a -> \\Virtual Disks\\v\\ACTIVE: LUN 1 \u2192 3\n"
     "- LUN \\Hosts\\b -> \\Virtual Disks\\v\\ACTIVE\n"
     "+ LUN \\Hosts\\b -> \\Virtual Disks\\w\\ACTIVE: LUN=2\n"},
    {"DR groups: a setting and a member changed",
     "ADD DR_GROUP \"G\" DESTINATION_SYSTEM=\"Puma\" VDISK=\"\\Virtual Disks\\o\\ACTIVE\"\n"
     "SET DR_GROUP \"G\" ACCESSMODE=READONLY\n",
     "ADD DR_GROUP \"G\" DESTINATION_SYSTEM=\"Puma\" VDISK=\"\\Virtual Disks\\o\\ACTIVE\"\n"
     "SET DR_GROUP \"G\" ACCESSMODE=DISABLE\nSET DR_GROUP \"G\" ADD_VDISK=\"\\Virtual Disks\\p\\ACTIVE\" "
     "DESTINATION_DISK_GROUP=\"\\Disk Groups\\Far\"\n",
     "~ DR group G: ACCESSMODE READONLY \u2192 DISABLE, member \\Virtual Disks\\p\\ACTIVE (none) \u2192 "
     "(DESTINATION_DISK_GROUP=\"\\Disk Groups\\Far\")\n"},
    {"a DR group removed; a rename is one object gone and one new",
     "ADD DR_GROUP \"G\" DESTINATION_SYSTEM=\"Puma\" VDISK=\"\\Virtual Disks\\o\\ACTIVE\"\nADD FOLDER \"\\Hosts\\a\"\n",
     "ADD FOLDER \"\\Hosts\\a\"\nSET FOLDER \"\\Hosts\\a\" NAME=b\n",
     "- folder \\Hosts\\a\n+ folder \\Hosts\\b\n- DR group G\n"},
};

// Every case runs in the same temporary directory; old.txt and new.txt are overwritten on each
// call to plan.
TEST_F(PlanTest, ChangesOfEveryKindInKindThenNameOrder) {
    for (const PlanCase& c : plan_cases) EXPECT_EQ(plan(c.before, c.after), c.plan) << c.what;
}

// A second "! System: Puma" line makes the new state hold two systems, so each plan line names its
// system before the object path.
TEST_F(PlanTest, SystemsAreNamedWhenTheStatesHoldMoreThanOne) {
    std::string after = "ADD FOLDER \"\\Hosts\\a\"\n! System: Puma\nADD FOLDER \"\\Hosts\\a\"\n";
    EXPECT_EQ(plan("", after), "+ folder Lynx: \\Hosts\\a\n+ folder Puma: \\Hosts\\a\n");
}

TEST_F(PlanTest, ALineThatDoesNotParseIsNamedByFileAndLine) {
    ss_script_state state;
    std::string error;
    std::string path = write("bad.txt", header("Mon", "a") + "ADD VDISK \"\\Virtual Disks\\v\" SIZE=\n");
    EXPECT_FALSE(state.read(path, error));
    EXPECT_EQ(error, path + ":10: Error: Incomplete command");
    EXPECT_FALSE(state.read((dir_ / "missing.txt").string(), error));
    // A missing file has no line to report, so the message carries only the path and the open
    // failure.
    EXPECT_NE(error.find("missing.txt: Error: Open of "), std::string::npos) << error;
}

// A name without a step suffix stands for the existing "_Step" files beside it, in the order
// shown. A step file stands only for itself, and a name with no step files yields nothing.
TEST_F(PlanTest, ACaptureNameStandsForTheStepFilesThatExist) {
    write("lynx_Step1A.txt", "");
    write("lynx_Step2.txt", "");
    std::string name = (dir_ / "lynx.txt").string();
    EXPECT_EQ(ss_capture_files(name), (std::vector<std::string>{(dir_ / "lynx_Step1A.txt").string(),
                                                                 (dir_ / "lynx_Step2.txt").string()}));
    EXPECT_EQ(ss_capture_files((dir_ / "lynx_Step2.txt").string()),
              std::vector<std::string>{(dir_ / "lynx_Step2.txt").string()});
    EXPECT_TRUE(ss_capture_files((dir_ / "ocelot.txt").string()).empty());
}

}  // namespace
