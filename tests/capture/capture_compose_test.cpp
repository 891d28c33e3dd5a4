// Composing capture command lines: case, quoting, the length limit, comment
// splitting and the cleaning of comments.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "corvane_capture_compose.h"
#include "corvane_capture_script.h"
#include "corvane_command_hook.h"
#include "corvane_state.h"

namespace {

// Script and messages both into memory for one test.
class ComposeTest : public ::testing::Test {
protected:
    // Each test gets its own in-memory script and message streams. The global message stream is
    // redirected, and config_script is reset so the script is written into memory.
    void SetUp() override {
        script_ = open_memstream(&script_text_, &script_size_);
        messages_ = open_memstream(&message_text_, &message_size_);
        saved_ = ss_out();
        ss_set_out(messages_);
        config_script = {};
        config_script.config_file = script_;
    }
    // The global stream is restored before its replacement is closed, so nothing later writes to a
    // closed stream.
    void TearDown() override {
        ss_set_out(saved_);
        config_script = {};
        std::fclose(script_);
        std::fclose(messages_);
        std::free(script_text_);
        std::free(message_text_);
    }
    std::string script() {
        // open_memstream updates the buffer pointer and size only at a flush or close, so each
        // read flushes first.
        std::fflush(script_);
        return std::string(script_text_, script_size_);
    }
    std::string messages() {
        std::fflush(messages_);
        return std::string(message_text_, message_size_);
    }

    FILE *script_ = nullptr, *messages_ = nullptr, *saved_ = nullptr;
    char *script_text_ = nullptr, *message_text_ = nullptr;
    size_t script_size_ = 0, message_size_ = 0;
};

// Unquoted words and keyword values come out in upper case. Quoted values keep their case and are
// wrapped in double quotes.
TEST_F(ComposeTest, UnquotedPartsInUpperCaseQuotedAsRead) {
    ASSERT_EQ(start_command("add host"), 0);
    ASSERT_EQ(quote_only("\\Hosts\\web01"), 0);
    ASSERT_EQ(keyword_eq_string("operating_system", "windows"), 0);
    ASSERT_EQ(keyword_eq_quote_string("COMMENT", "Mixed Case"), 0);
    ASSERT_EQ(keyword_only("wait_for_completion"), 0);
    ASSERT_EQ(write_command(), 0);
    EXPECT_EQ(script(), "ADD HOST \"\\Hosts\\web01\" OPERATING_SYSTEM=WINDOWS COMMENT=\"Mixed Case\" WAIT_FOR_COMPLETION\n");
}

TEST_F(ComposeTest, CommandStopsAt2047Characters) {
    // 2040 A's, a blank and BCDEF make 2046 characters. A further blank and X would make 2048, one
    // over the 2047 limit.
    ASSERT_EQ(start_command(std::string(2040, 'A').c_str()), 0);
    EXPECT_EQ(keyword_only("BCDEF"), 0);  // 2046
    EXPECT_EQ(keyword_only("X"), 1);      // 2048: refused, the command as it was
    EXPECT_EQ(messages(), "\nError: Command becomes too long when adding  X.  Command so far:\n       " +
                              std::string(2040, 'A') + " BCDEF");
    // add_to_command appends without a blank, so G brings the command to exactly 2047, which is
    // still accepted.
    EXPECT_EQ(add_to_command("G"), 0);  // exactly 2047
    EXPECT_EQ(std::string(ss_capture_command()).size(), 2047u);
}

TEST_F(ComposeTest, LongCommentsSplitAtTheLastSpace) {
    const std::string words = std::string(2000, 'a') + " " + std::string(100, 'b');
    // The 2101-character text splits at its only blank, before the b's. The 3000 c's have no
    // blank, so they are cut into 2048 and 952. An empty comment still writes a bare "! " line.
    ASSERT_EQ(write_comments(words.c_str()), 0);
    const std::string solid(3000, 'c');
    ASSERT_EQ(write_comments(solid.c_str()), 0);
    ASSERT_EQ(write_comments(""), 0);
    EXPECT_EQ(script(), "! " + std::string(2000, 'a') + "\n! " + std::string(100, 'b') + "\n! " +
                            std::string(2048, 'c') + "\n! " + std::string(952, 'c') + "\n! \n");
}

// A value from the array goes into a line only as the same single value:
// nothing in it may end the line, close its quotes, or read back otherwise.
TEST_F(ComposeTest, ValuesThatCannotBeWrittenRefuseTheLine) {
    struct Case {
        const char* value;
        int (*add)(const char* value);
        const char* fault;  // null: written
    };
    const Case cases[] = {
        {"\\Hosts\\web01\nFILE pwned.talo\n! ", quote_only, "holds a control character"},
        {"\\Hosts\\a\"b", quote_only, "holds a double quote"},
        {"\\Hosts\\web\r", quote_only, "holds a control character"},
        {"\\Hosts\\caf\xc3\xa9", quote_only, "holds a byte outside ASCII"},
        {" \\Hosts\\x", quote_only, "begins with a blank, which the command would drop"},
        {"?x", quote_only, "begins with a question mark, which asks for help"},
        {"\\Hosts\\a)b(", quote_only, "holds a closing parenthesis before its opening one"},
        {"\\Hosts\\a(b", quote_only, "holds an opening parenthesis without its closing one"},
        {"\\Hosts\\web (old)", quote_only, nullptr},
        {"7 WRITE_PROTECT", [](const char* v) { return keyword_eq_string("OS_UNIT_ID", v); }, "holds a blank or an equals sign"},
        {"7=8", [](const char* v) { return keyword_eq_string("OS_UNIT_ID", v); }, "holds a blank or an equals sign"},
        {"(7)", [](const char* v) { return value_only("Lun", v); }, "begins with a parenthesis"},
        {"", [](const char* v) { return value_only("Lun", v); }, "is empty"},
        {"10.1.2.3", [](const char* v) { return keyword_eq_string("IP", v); }, nullptr},
        {" a (comment", [](const char* v) { return keyword_eq_quote_string("COMMENT", v); }, nullptr},
        {"\\Disk Groups\\a(", [](const char* v) { return keyword_eq_quote_string("DISK_GROUP", v); },
         "holds an opening parenthesis without its closing one"},
    };
    // The captured object's name holds an escape byte, which every refusal message must show spelt
    // out.
    ss_capture_object("host", "\\Hosts\\web\x1b[2J");
    for (const Case& c : cases) {
        // A fresh message stream for each case makes messages() hold only that case's output.
        std::fclose(messages_);
        std::free(message_text_);
        message_text_ = nullptr;
        messages_ = open_memstream(&message_text_, &message_size_);
        ss_set_out(messages_);
        ASSERT_EQ(start_command("ADD HOST"), 0);
        // A null fault means the value is accepted with no message; any other case must be refused
        // with 1.
        EXPECT_EQ(c.add(c.value), c.fault ? 1 : 0) << c.value;
        if (!c.fault) {
            EXPECT_EQ(messages(), "") << c.value;
            continue;
        }
        // The message names the object and shows both with every unprintable
        // byte spelt out: nothing from the array reaches the terminal raw.
        std::string said = messages();
        EXPECT_TRUE(said.starts_with("\nError: Cannot capture host \\Hosts\\web<0x1B>[2J: its ")) << said;
        EXPECT_NE(said.find(c.fault), std::string::npos) << said;
        // None of the raw bytes from the cases or the name may appear in the message: carriage
        // return, escape or high-bit bytes.
        EXPECT_EQ(said.find_first_of("\r\x1b\x80\xc3", 0), std::string::npos) << said;
        // A refused value leaves the command text exactly as start_command left it.
        EXPECT_EQ(std::string(ss_capture_command()), "ADD HOST") << c.value;  // left as it was
    }
}

// The parser has the last word: a line it does not read as one complete
// command is not written.
TEST_F(ComposeTest, LineTheParserRefusesIsNotWritten) {
    // The installed checker refuses only "ADD BOGUS" and supplies the message that the refusal
    // must quote.
    ss_set_command_checker([](const char* text, std::string& message) {
        message = "Syntax error at or near column 5";
        return std::string(text) != "ADD BOGUS";
    });
    ss_capture_object("host", "\\Hosts\\h");
    ASSERT_EQ(start_command("ADD BOGUS"), 0);
    EXPECT_EQ(write_command(), 1);
    ASSERT_EQ(start_command("SHOW SYSTEM"), 0);
    EXPECT_EQ(write_command(), 0);
    // The checker is removed before the script is read, so later tests run without it.
    ss_set_command_checker(nullptr);
    EXPECT_EQ(script(), "SHOW SYSTEM\n");
    EXPECT_EQ(messages(),
              "\nError: Cannot capture host \\Hosts\\h: the line composed for it would not run:\n       ADD BOGUS\n"
              "       Syntax error at or near column 5");
}

TEST_F(ComposeTest, CommentsKeepPrintableCharactersOnly) {
    // Newline, carriage return and escape are dropped rather than ending the comment line, so the
    // FILE text stays inside the comment.
    ASSERT_EQ(write_comments("\\Controller A\nFILE pwned.talo\r\x1b"), 0);
    EXPECT_EQ(script(), "! \\Controller AFILE pwned.talo\n");
}

TEST_F(ComposeTest, WriteFailureIsReported) {
    // Writes to /dev/full fail with ENOSPC. Unbuffered, the failure shows at the write itself
    // rather than at a later flush.
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    config_script.config_file = full;
    ASSERT_EQ(start_command("SHOW SYSTEM"), 0);
    EXPECT_EQ(write_command(), 1);
    // The second failure returns 1 again but adds no message.
    EXPECT_EQ(write_command(), 1);  // said once
    std::fclose(full);
    config_script.config_file = script_;
    EXPECT_EQ(messages(), "\nError: Cannot write ouput file.  Error detected:\n       No space left on device");
}

TEST(CaptureText, RemoveSpecialCharacters) {
    struct {
        std::string in, out;
    } cases[] = {
        {"Finance volumes", "Finance volumes"},
        {"%%%", ""},
        {"50% off: A&B, C+D", "50 off AB CD"},
        {"?\"/\\<>*|:&+,%", ""},
        {"tab\there\x7f\x80\xff", "tabhere"},
    };
    for (auto& c : cases) {
        std::string text = c.in;
        // The return value is the cleaned length. Example: "50% off: A&B, C+D" loses %, :, &, the
        // comma and +, leaving 12 characters.
        size_t n = remove_special_characters(text.data());
        EXPECT_EQ(std::string(text.c_str()), c.out) << c.in;
        EXPECT_EQ(n, c.out.size()) << c.in;
    }
}

TEST_F(ComposeTest, TranslationListsTheChoices) {
    // Matching ignores case. In the translated value the blank becomes an underscore and the
    // hyphen is removed.
    const char* value = "mirrored WRITE-BACK";
    ASSERT_EQ(xlate_token_value(&value, xlate_write_cache, sizeof xlate_write_cache), 0);
    EXPECT_STREQ(value, "MIRRORED_WRITEBACK");
    value = "Write-through";
    // A value that matches no choice is refused, and the message lists every choice in its display
    // text.
    EXPECT_EQ(xlate_token_value(&value, xlate_write_cache, sizeof xlate_write_cache), 1);
    EXPECT_EQ(messages(),
              "\nError: Cannot translate token \"Write-through\".  Choices are the following:\n       Mirrored "
              "write-back\n       Unmirrored write-back");
    // The trailing blank makes the length differ from the choice's, so the letters alone do not
    // match.
    value = "On ";  // same letters, other length
    EXPECT_EQ(xlate_token_value(&value, xlate_read_cache, sizeof xlate_read_cache), 1);
}

}  // namespace
