/*
 * Works out the program's mode from its arguments and runs it. An --output option is removed from
 * argv first, so every later test sees the arguments without it. A lone argument is then tried as
 * a program option. --check, --rehearse and --diff pass the remaining arguments to their own
 * mains. Anything else creates a session and runs the commands of the invocation line or, when
 * there are none, of the keyboard, as JSON Lines or as text. After a text run, the session's flags
 * decide whether to wait for Return and what the exit status is.
 */
#include "corvane_main.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "EMClientAPITNG.h"
#include "corvane_check.h"
#include "corvane_file.h"
#include "corvane_json_run.h"
#include "corvane_output_format.h"
#include "corvane_loop.h"
#include "corvane_regression.h"
#include "corvane_memory.h"
#include "corvane_plan.h"
#include "corvane_rehearse.h"
#include "corvane_seams.h"
#include "corvane_session.h"
#include "corvane_state.h"
#include "corvane_version.h"

namespace {
const char* const build_number = ss_build_number;
const char* const build_version = ss_interface_version;

// Printed on stdout by --help and -h, and on stderr after every argument error, below the one-line
// reason.
const char usage_text[] =
    "Usage: talo [--output json|text] [COMMAND ...]\n"
    "       talo --check FILE ...\n"
    "       talo --diff OLD NEW\n"
    "       talo --rehearse [--manager HOST[:PORT] --user NAME] [--system NAME]\n"
    "                       [--on SCENARIO.json] SCRIPT ...\n"
    "       talo --help | -h | --version\n"
    "\n"
    "TALO runs storage-array commands from three sources:\n"
    "  the invocation line  each argument is one command, run in order\n"
    "  the keyboard         with no arguments, commands are read at the prompt\n"
    "  command files        FILE NAME runs the file's lines as commands (blank\n"
    "                       lines and lines starting \"!\" are skipped); files\n"
    "                       may name further files\n"
    "\n"
    "  --check FILE ...     parse every line of the command files, and of the\n"
    "                       files their FILE lines name, and report each faulty\n"
    "                       line as FILE:LINE; nothing is sent. Exit status 1\n"
    "                       when a line is faulty, 0 when all are clean\n"
    "  --diff OLD NEW       the change plan between two captures (step files, or\n"
    "                       the names the captures were given: a.txt stands for\n"
    "                       a_Step1A.txt ... a_Step3.txt): each object added (+),\n"
    "                       removed (-) or changed (~, each option old -> new).\n"
    "                       Exit status 0 identical, 1 different, 2 trouble\n"
    "  --rehearse SCRIPT ...\n"
    "                       try the scripts on a private simulated copy first: the\n"
    "                       system of their first SELECT MANAGER and SELECT SYSTEM\n"
    "                       (or --manager, --user, --system) and its DR partners\n"
    "                       are captured with nothing but reads, rebuilt in a\n"
    "                       talo-sim of their own, the scripts run there (their\n"
    "                       SELECT MANAGER lines select the copy) and the change\n"
    "                       plan is printed. --on SCENARIO.json: a talo-sim started\n"
    "                       from the scenario is the copy, no manager is asked.\n"
    "                       Exit status 0 all commands succeeded, 1 some failed\n"
    "                       (listed as SCRIPT:LINE:), 2 not made. The copy cannot\n"
    "                       judge what talo-sim does not model: the array's own\n"
    "                       capacity rules beyond free space, timing, firmware,\n"
    "                       and what a capture does not rebuild (snapshots,\n"
    "                       snapshot data, monitors, disk names)\n"
    "  --output json        for programs: one JSON object per command, per line\n"
    "                       (command, source, result, ok, messages), nothing\n"
    "                       else on standard output; exit status 0 all commands\n"
    "                       succeeded, 1 some failed, 2 could not start. Also for\n"
    "                       --check (a fault per object), --diff and --rehearse\n"
    "                       (the plan's changes as objects)\n"
    "\n"
    "SELECT MANAGER without PASSWORD= (or USERNAME=) takes them from a private\n"
    "credentials file ($TALO_CREDENTIALS, else ~/.config/talo/credentials; lines\n"
    "\"MANAGER[:PORT] USER PASSWORD\", * for any manager), then from TALO_USER\n"
    "and TALO_PASSWORD, then, at a terminal, asks for the password without echo.\n"
    "\n"
    "  --help, -h           this text\n"
    "  --version            the build\n"
    "\n"
    "Type \"?\" anywhere in a command for the choices there, or HELP.\n"
    "talo-sim is a simulated management server to try scripts on\n"
    "(talo-sim --help).\n"
    "\n"
    "More: man talo, man talo-sim, and the README.\n";

// A lone "--..." argument is a program option; anything else, even with
// such an argument among others, stays a command as it always was.
// Returns the exit status when the argument was an option, -1 otherwise.
int program_option(const char* argument) {
    // Only called when this is the sole argument (argc == 2), so each known option returns its
    // exit status here, and nothing is set up for a session.
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (std::strcmp(argument, "--version") == 0) {
        std::printf("talo %s (TALO Build %s for veltra quillon dorn %s)\n", build_number, build_number,
                    build_version);
        return 0;
    }
    // Alone, the mode options lack their operands. When operands are given, argc is above 2, this
    // function is not called, and ss_main dispatches the mode itself.
    if (std::strcmp(argument, "--check") == 0) {
        std::fprintf(stderr, "talo: --check needs one or more command files\n\n%s", usage_text);
        return 2;
    }
    if (std::strcmp(argument, "--rehearse") == 0) {
        std::fprintf(stderr, "talo: --rehearse needs a SCRIPT\n\n%s", usage_text);
        return 2;
    }
    if (std::strcmp(argument, "--diff") == 0) {
        std::fprintf(stderr, "talo: --diff needs two captures: OLD NEW\n\n%s", usage_text);
        return 2;
    }
    // Any other lone argument starting "--" is refused with status 2 rather than sent as a
    // command; "-h" is the only single-dash option.
    if (std::strncmp(argument, "--", 2) == 0) {
        std::fprintf(stderr, "talo: unknown option %s\n\n%s", argument, usage_text);
        return 2;
    }
    // For example, a lone command word goes on to the command run.
    return -1;
}

// Library code that allocates with new ends on the same fatal path as ours.
void out_of_memory() {
    // Installed with std::set_new_handler before any mode runs, so a failed operator new writes
    // this message to the current output and calls ss_fatal_exit.
    std::fputs("\nError: Could not allocate memory for Corvane use in module corvane_main, line 0", ss_out());
    ss_fatal_exit();
}

// "--output FORMAT" (or "--output=FORMAT") at argv[at]: the format, and
// how many arguments it took; 0 when there is none there.
int output_option(int argc, char** argv, int at, bool& json, bool& bad) {
    // Only a missing or unknown format sets bad. "--output" as the last argument still returns 1,
    // so the caller drops it before the error is reported. "--output=xml" sets bad and returns 1.
    if (at >= argc) return 0;
    std::string_view arg = argv[at];
    std::string_view format;
    int taken = 0;
    if (arg == "--output") {
        if (at + 1 >= argc) {
            bad = true;
            return 1;
        }
        format = argv[at + 1];
        taken = 2;
    } else if (arg.substr(0, 9) == "--output=") {
        format = arg.substr(9);
        taken = 1;
    } else {
        return 0;
    }
    if (format == "json")
        json = true;
    else if (format == "text")
        json = false;
    else
        bad = true;
    return taken;
}

// Removes argv[at, at + count) from the arguments.
void drop_arguments(int& argc, char** argv, int at, int count) {
    // The copy runs up to argv[argc], so the null pointer that ends argv moves down too. With at =
    // 1, count = 2 and argc = 5, argv[3] and argv[4] move to slots 1 and 2, the null pointer moves
    // to slot 3, and argc becomes 3.
    for (int i = at; i + count <= argc; ++i) argv[i] = argv[i + count];
    argc -= count;
}

// The run's commands: the invocation line's, or with none the keyboard's.
void run_commands(_parseblk* pb, int argc, char** argv) {
    // argc counts the program name, so 1 means no command arguments.
    if (argc <= 1) {
        // input_source is set before any command runs, so the commands can tell which source they
        // came from.
        input_source = input_keyboard;
        ss_commands_from_keyboard(pb);
    } else {
        input_source = input_invoke_line;
        ss_commands_from_invoke_line(pb, argc, argv);
    }
}

// The commands of the run as JSON Lines: 0 all succeeded, 1 some failed,
// 2 a command file unreadable.
int json_commands(_parseblk* pb, int argc, char** argv) {
    // No banner and no Return pause on this path: standard output carries only the JSON lines.
    int status = 0;
    {
        // The run object lives only inside this block, so it is gone before the session is
        // destroyed and stdout is flushed.
        ss_json_run run(stdout);
        run_commands(pb, argc, argv);
        // An unreadable command file outranks failed commands: status 2 wins over 1.
        status = ss_unreadable_command_files() != 0 ? 2 : run.any_failed() ? 1 : 0;
    }
    ss_session_destroy(pb);
    std::fflush(stdout);
    EMClientAPITNGCleanup();
    return status;
}
}  // namespace

int ss_main(int argc, char** argv) {
    // The output format comes first, or right after a mode option.
    bool json = false, bad_format = false;
    // The format may follow a mode option. For "talo --check --output json a.txt", at is 2 and the
    // two arguments are dropped there. When argv[1] is itself --output or a command, at stays 1.
    int at = argc > 1 && std::strncmp(argv[1], "--", 2) == 0 && std::strncmp(argv[1], "--output", 8) != 0 ? 2 : 1;
    // Position 1 is tried first, then position at. When at is 1, the second try finds nothing
    // again.
    if (int taken = output_option(argc, argv, 1, json, bad_format)) {
        drop_arguments(argc, argv, 1, taken);
    } else if (int later = output_option(argc, argv, at, json, bad_format)) {
        drop_arguments(argc, argv, at, later);
    }
    // Checked only after dropping, so the error is the same wherever the bad format stood.
    if (bad_format) {
        std::fprintf(stderr, "talo: --output takes json or text\n\n%s", usage_text);
        return 2;
    }
    ss_set_json_output(json);
    // Counted after --output was dropped, so "talo --output json --help" still prints the help.
    if (argc == 2) {
        int status = program_option(argv[1]);
        if (status >= 0) return status;
    }

    // The output, the allocator and the new handler are set up before any mode runs, and after the
    // lone options have already returned.
    ss_set_out(stdout);
    ss_tune_allocator();
    std::set_new_handler(out_of_memory);
    // ss_main consumes argv[0] and the mode option; the modes get only their operands, so --diff
    // receives exactly its two names when used correctly.
    if (argc > 2 && std::strcmp(argv[1], "--check") == 0) return ss_check_main(argc - 2, argv + 2);
    if (argc > 2 && std::strcmp(argv[1], "--rehearse") == 0) return ss_rehearse_main(argc - 2, argv + 2);
    if (argc > 2 && std::strcmp(argv[1], "--diff") == 0) {
        // The scripts are parsed in a session's records, and nothing is sent.
        _parseblk* pb = ss_session_create();
        int status = ss_diff_main(argc - 2, argv + 2);
        ss_session_destroy(pb);
        return status;
    }
    // Only a command run reaches this point: from here on, every return destroys this session
    // first.
    _parseblk* pb = ss_session_create();

    EMClientAPITNGSetBlockMode(1);
    // In JSON mode, json_commands does the cleanup and picks the status itself.
    if (json) return json_commands(pb, argc, argv);
    std::fprintf(ss_out(), "\n\nTALO Build %s for veltra quillon dorn %s\n", build_number, build_version);
    run_commands(pb, argc, argv);

    // Read before ss_session_destroy, which releases pb together with its state.
    uint32_t flags = pb->state->session_flags;
    bool stopped = flags & stopped_on_error;
    // Whoever interrupted the run is not waiting to press Return.
    bool interrupted = flags & stopped_by_interrupt;
    // Under EXIT_ON_ERROR, exit_without_pause is set, so a run stopped by an error exits without
    // waiting; HALT_ON_ERROR waits for Return.
    bool no_pause = (flags & exit_without_pause) || interrupted;
    ss_session_destroy(pb);
    // A recording still going ends with the program: what follows is for the screen.
    if (ss_out() != stdout) {
        std::fclose(ss_out());
        ss_set_out(stdout);
    }

    if (ss_regression_ran()) std::fprintf(ss_out(), "\nTotal regression differences = %u", ss_regression_total());
    // After a regression run there is always a pause unless the run was interrupted, even when it
    // did not stop on an error.
    if ((stopped && !no_pause) || (ss_regression_ran() && !interrupted)) {
        std::fputs("\n\nPress return to exit", ss_out());
        std::fflush(ss_out());
        std::fgetc(ss_input_stream());
    }
    std::fflush(ss_out());
    EMClientAPITNGCleanup();
    // A command that failed under CONTINUE neither stops the run nor sets these flags, so the text
    // run still exits with 0.
    return stopped || interrupted ? 1 : 0;
}
