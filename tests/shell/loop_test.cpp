#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "corvane_interrupt.h"
#include "corvane_line.h"
#include "corvane_memory.h"
#include "session_fixture.h"

namespace {

class LoopTest : public SessionTest {
protected:
    bool stopped() const { return pb->state->session_flags & stopped_on_error; }
    inline static int raised = 0;
    static void raise_in_sleep(unsigned seconds) {
        slept_seconds += seconds;
        ss_note_interrupt(raised);
    }
};

TEST_F(LoopTest, BlankAndCommentLinesDoNothingAtAll) {
    const uint32_t delay = 5;
    pb->state->session_flags |= stop_on_error;
    for (const char* line : {"", "    ", "! a comment", "   !HELP"}) {
        run(line, &delay);
        EXPECT_EQ(output(), "") << line;
        EXPECT_FALSE(stopped());
    }
    EXPECT_EQ(slept_seconds, 0u);
}

TEST_F(LoopTest, ErrorMarkingCopiesThePolicyBit) {
    run("ADD");  // incomplete
    EXPECT_FALSE(stopped());
    pb->state->session_flags |= stop_on_error;
    run("NOSUCH");
    EXPECT_TRUE(stopped());
    pb->state->session_flags &= ~stop_on_error;
    run("FILE");  // incomplete: a failure under CONTINUE clears the mark
    EXPECT_FALSE(stopped());
}

TEST_F(LoopTest, StatusMessagesAndCarets) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // Prompt "NoSystemSelected" is 16 characters; the command starts at column 18.
    const Case cases[] = {
        {"FILE", "\nError: Incomplete command"},
        {"HELP now", "                       ^\nError: Syntax error at or near here"},
        {"EXIT\tX", "                  ^\nError: Syntax error at or near here"},
    };
    for (const Case& c : cases) {
        run(c.line);
        EXPECT_EQ(output(), c.expected) << c.line;
    }
}

TEST_F(LoopTest, DelayFollowsOnlyParsedCommands) {
    const uint32_t delay = 7;
    run("HELP", &delay);
    EXPECT_EQ(slept_seconds, 7u);
    run("HELP ?", &delay);  // help shown, nothing executed
    run("BOGUS", &delay);
    EXPECT_EQ(slept_seconds, 7u);
}

// Ctrl-C in a command file's pause gives the file up at once; SIGTERM also
// ends the run, and at the keyboard only SIGTERM does.
TEST_F(LoopTest, InterruptInTheCommandDelayStopsTheSource) {
    const uint32_t delay = 10;
    for (int signal_number : {SIGINT, SIGTERM}) {
        ss_set_sleep([](unsigned seconds) { raise_in_sleep(seconds); });
        raised = signal_number;
        run("HELP", &delay);
        EXPECT_TRUE(output().ends_with("\nError: Interrupted")) << signal_number;
        uint32_t flags = pb->state->session_flags;
        EXPECT_TRUE(flags & stopped_by_interrupt);
        EXPECT_EQ(static_cast<bool>(flags & terminate_requested), signal_number == SIGTERM);
        EXPECT_FALSE(ss_interrupted());  // the loop took it
        pb->state->session_flags &= ~(stopped_by_interrupt | terminate_requested);
    }
}

// The proof a capture asks of each line it writes: one complete command,
// parsed in a session of its own, the running one left as it was.
TEST_F(LoopTest, LinesParseAsOneCompleteCommand) {
    struct Case {
        const char* line;
        const char* message;  // null: a complete command
    };
    const Case cases[] = {
        {"ADD HOST \"\\Hosts\\web\" OPERATING_SYSTEM=WINDOWS WORLD_WIDE_NAME=5000-1FE1-0016-0001", nullptr},
        {"SET OPTIONS ON_ERROR=HALT_ON_ERROR", nullptr},
        {"ADD HOST \"\\Hosts\\web\" OPERATING_SYSTEM=LINUX", "Syntax error at or near column 40"},
        {"FILE", "Incomplete command"},
        {"SHOW ?", "It would show help instead"},
        {"SET OPTIONS RETRIES=11", "RETRIES must be 1 to 10"},
    };
    pb->state->cell_name = ss_copy_string("Cheetah");
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(ss_parses_as_command(c.line, message), c.message == nullptr) << c.line;
        if (c.message) {
            EXPECT_EQ(message, c.message) << c.line;
        }
    }
    EXPECT_STREQ(pb->state->cell_name, "Cheetah");
    EXPECT_EQ(output(), "");
}

TEST_F(LoopTest, ExitSetsTheExitRequest) {
    run("exit");
    EXPECT_TRUE(pb->state->session_flags & exit_requested);
}

TEST(LineReading, LongestLineAndStrippedEnd) {
    char buffer[ss_max_line + 1];
    std::string ok(2046, 'x'), too_long(2050, 'y');
    std::string text = ok + "\n" + too_long + "\nEXIT \t\r\x85\n";
    FILE* in = fmemopen(text.data(), text.size(), "r");
    EXPECT_EQ(ss_read_line(in, buffer), 2047);
    EXPECT_EQ(ss_read_line(in, buffer), ss_max_line);  // refused by the callers
    EXPECT_EQ(ss_read_line(in, buffer), 3);            // the rest of that line
    EXPECT_EQ(ss_read_line(in, buffer), 9);
    ss_strip_line_end(buffer);
    EXPECT_STREQ(buffer, "EXIT");
    EXPECT_EQ(ss_read_line(in, buffer), -1);
    std::fclose(in);
}

}  // namespace
