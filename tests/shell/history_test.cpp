#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corvane_history.h"
#include "session_fixture.h"

namespace {

namespace fs = std::filesystem;

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/talo_history_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    static std::string read_all(const std::string& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir_;
};

TEST_F(HistoryTest, AppendedLinesComeBackInOrderFromAPrivateFile) {
    std::string file = path("h");
    ::umask(022);
    ASSERT_TRUE(ss_history_append(file, "SHOW SYSTEM"));
    ASSERT_TRUE(ss_history_append(file, "SELECT SYSTEM NAME=a"));
    EXPECT_EQ(ss_history_load(file), (std::vector<std::string>{"SHOW SYSTEM", "SELECT SYSTEM NAME=a"}));
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(HistoryTest, TheFileKeepsItsLastThousandLines) {
    std::string file = path("h");
    {
        std::ofstream grown(file);  // grown past the limit by another program
        for (int i = 1; i <= 1500; ++i) grown << "SHOW VDISK v" << i << "\n";
    }
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(ss_history_append(file, "SHOW HOST last"));
    std::vector<std::string> lines = ss_history_load(file);
    ASSERT_EQ(lines.size(), ss_history_kept);
    EXPECT_EQ(lines.front(), "SHOW VDISK v502");
    EXPECT_EQ(lines.back(), "SHOW HOST last");
    ASSERT_TRUE(ss_history_append(file, "SHOW HOST later"));
    lines = ss_history_load(file);
    ASSERT_EQ(lines.size(), ss_history_kept);
    EXPECT_EQ(lines.front(), "SHOW VDISK v503");
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(HistoryTest, AFileOthersCouldReadIsMadePrivate) {
    std::string file = path("h");
    std::ofstream(file) << "SHOW HOST\n";
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(ss_history_load(file), std::vector<std::string>{"SHOW HOST"});
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A link or a special file at the history's place is neither followed nor
// written: the session simply has no history.
TEST_F(HistoryTest, ALinkOrSpecialFileIsLeftAlone) {
    std::string target = path("target");
    std::ofstream(target) << "kept\n";
    std::string link = path("link");
    fs::create_symlink(target, link);
    std::string dangling = path("dangling");
    fs::create_symlink(path("nowhere"), dangling);
    std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string folder = path("folder");
    fs::create_directory(folder);

    for (const std::string& p : {link, dangling, fifo, folder}) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(ss_history_load(p).empty());
        EXPECT_FALSE(ss_history_append(p, "SHOW SYSTEM"));
    }
    EXPECT_EQ(read_all(target), "kept\n");
    EXPECT_FALSE(fs::exists(path("nowhere")));
    EXPECT_TRUE(ss_history_load(path("missing")).empty());
}

// Whatever spells the password keyword the parser takes is kept out; a line
// that does not parse is kept out when it merely looks like one; a line the
// parser reads as something else is kept, whatever text it holds.
TEST_F(HistoryTest, LinesGivingAPasswordAndBlankLinesAreNotKept) {
    struct Case {
        const char* line;
        bool kept;
    };
    const Case cases[] = {
        {"SHOW SYSTEM", true},
        {"SELECT MANAGER h USERNAME=u", true},
        {"SELECT MANAGER h USERNAME=u PASSWORD=secret", false},
        {"SELECT MANAGER h PASS=secret USERNAME=u", false},
        {"SELECT MANAGER h P=secret", false},
        {"select manager h password=secret", false},
        {"SELECT MANAGER h PASSWORD = secret", false},
        {"sel man h Pa =secret", false},
        {"SELECT MANAGER h PASSWORD=\"two words\"", false},
        // The parse fails after the value, or before it, or shows help.
        {"SELECT MANAGER h PASSWORD=secret BOGUS", false},
        {"SELECT MANAGR h PASSWORD=secret", false},
        {"SELECT MANAGR h p = secret", false},
        {"SELECT MANAGER h PASSWORD=?", false},
        {"ADD SYSTEM NAME=a PASSWORD=secret", false},
        {"add system name=a password=secret", false},
        {"SELECT SYSTEM PassWord=x", false},
        {"PASSWORD=", false},
        {"PASSWORD =x", false},
        // The parser ends the command at a missing value: no password given.
        {"SELECT MANAGER h PASSWORD=", true},
        {"SET PASSWORD x", true},
        {"SHOW PASSPORT=x", true},
        // A system named so: a value, not a password.
        {"SELECT SYSTEM \"P=1\"", true},
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ss_history_keeps(c.line), c.kept);
    }
}

// A file an older TALO wrote holds password lines: they are not recalled.
TEST_F(HistoryTest, PasswordLinesInTheFileAreNotLoaded) {
    std::string file = path("h");
    std::ofstream(file) << "SHOW SYSTEM\n"
                           "SELECT MANAGER h USERNAME=u PASSWORD=old\n"
                           "sel man h p = old\n"
                           "SHOW HOST\n";
    EXPECT_EQ(ss_history_load(file), (std::vector<std::string>{"SHOW SYSTEM", "SHOW HOST"}));
}

TEST_F(HistoryTest, PathComesFromTaloHistoryThenHome) {
    const char* home = std::getenv("HOME");
    std::string saved_home = home ? home : "";
    ::unsetenv("TALO_HISTORY");
    ::setenv("HOME", "/home/op", 1);
    EXPECT_EQ(ss_history_path(), "/home/op/.talo_history");
    ::setenv("TALO_HISTORY", "/var/own", 1);
    EXPECT_EQ(ss_history_path(), "/var/own");
    ::unsetenv("TALO_HISTORY");
    ::unsetenv("HOME");
    EXPECT_EQ(ss_history_path(), "");
    if (home) ::setenv("HOME", saved_home.c_str(), 1);
}

// The parse that decides runs beside the session: the selection, the output,
// the input and the tracked memory of the running session are as they were.
class HistorySessionTest : public SessionTest {};

TEST_F(HistorySessionTest, DecidingLeavesTheSessionAlone) {
    run("SELECT MANAGER m USERNAME=admin PASSWORD=kept");
    output();
    set_input("Yes\n");
    FILE* input = ss_input_stream();
    size_t blocks = ss_leak_count();
    for (const char* line : {"SELECT MANAGER h USERNAME=u PASSWORD=other", "SELECT MANAGER h PASSWORD=?",
                             "SELECT SYSTEM ?", "ADD VDISK v SIZE=1 REDUNDANCY=VRAID1", "SHOW BOGUS",
                             "DEBUG ARE_YOU_SURE"})
        ss_history_keeps(line);
    EXPECT_STREQ(pb->state->manager_name, "m:12301");
    EXPECT_STREQ(pb->state->user_password, "kept");
    EXPECT_EQ(ss_leak_count(), blocks);
    EXPECT_EQ(output(), "");
    // The confirmation asked while parsing took no line of the person's.
    ASSERT_EQ(ss_input_stream(), input);
    EXPECT_EQ(std::fgetc(input), 'Y');
}

}  // namespace
