// The credentials file: which line answers for a manager and a user, and
// which files are not trusted at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "corvane_credentials.h"
#include "session_fixture.h"

namespace {

// Each test gets a fresh private temporary directory and points TALO_CREDENTIALS at a file inside
// it, so the lookup reads only what the test wrote.
class CredentialsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/talo-credentials-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir / "credentials";
        setenv("TALO_CREDENTIALS", path.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TALO_CREDENTIALS");
        std::filesystem::remove_all(dir);
        SessionTest::TearDown();
    }
    // The temporary ofstream is flushed and closed at the end of its statement, before chmod sets
    // the mode the test asks for.
    void write(const std::string& text, mode_t mode = 0600) {
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
    }
    std::string found(const std::string& manager, const char* user = nullptr) {
        auto c = ss_credentials_for(manager, user);
        // A found entry comes back as "user/password", and no entry as "none", so every case
        // compares as one string.
        return c ? c->user + "/" + c->password : "none";
    }

    std::filesystem::path dir, path;
};

// The first matching line wins, and the manager name is compared without regard to case. A line
// with a port answers only for that port, while a portless line answers for any port. Trailing
// blanks and the carriage return are cut off, but inner blanks are kept. For example,
// "array1:12303" with admin skips the :12302 line and lands on the portless admin line. A "*" line
// matches any manager, but only for its own user.
TEST_F(CredentialsTest, TheFirstLineForTheManagerAndUserAnswers) {
    write("# a comment\n"
          "\n"
          "array1        ops    first\n"
          "ARRAY1:12302  admin  on another port\n"
          "array1        admin  with  blanks inside  \r\n"
          "*             guest  anywhere\n");
    struct {
        const char* manager;
        const char* user;
        const char* expected;
    } cases[] = {
        {"array1", nullptr, "ops/first"},
        {"Array1:12301", "admin", "admin/with  blanks inside"},  // a line without a port: any port
        {"array1:12302", "admin", "admin/on another port"},
        {"array1:12303", "admin", "admin/with  blanks inside"},
        {"array2", nullptr, "guest/anywhere"},
        {"array2", "ops", "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.manager, c.user), c.expected) << c.manager;
    EXPECT_EQ(output(), "");
}

TEST_F(CredentialsTest, AFileNotPrivateIsIgnoredWithItsReason) {
    write("* ops secret\n", 0640);
    EXPECT_EQ(found("m"), "none");
    EXPECT_EQ(output(), "\nWarning: credentials file " + path.string() +
                            " ignored: it has group or other permissions (chmod 600 it)");
    ::chmod(path.c_str(), 0600);
    std::filesystem::path link = dir / "link";
    std::filesystem::create_symlink(path, link);
    setenv("TALO_CREDENTIALS", link.c_str(), 1);
    EXPECT_EQ(found("m"), "none");
    EXPECT_EQ(output(), "\nWarning: credentials file " + link.string() + " ignored: it is a symbolic link");
    std::filesystem::path fifo = dir / "fifo";
    // A FIFO with no writer would block an ordinary open for reading, so this case shows the
    // lookup returns without one.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("TALO_CREDENTIALS", fifo.c_str(), 1);
    EXPECT_EQ(found("m"), "none");  // and no hang
    EXPECT_EQ(output(), "\nWarning: credentials file " + fifo.string() + " ignored: it is not a regular file");
    setenv("TALO_CREDENTIALS", (dir / "missing").c_str(), 1);
    EXPECT_EQ(found("m"), "none");
    EXPECT_EQ(output(), "");  // none at all is no reason to warn
}

}  // namespace
