// Command lines per second through the whole command loop: a generated
// command file read, echoed, parsed and executed (output to /dev/null).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "corvane_file.h"
#include "corvane_session.h"
#include "corvane_state.h"

namespace {

// Cycles through the six commands in order, each line ending in a newline; 10000 lines give
// commands 0 to 3 1667 times each and the other two 1666 times.
std::string command_file(int lines) {
    static const char* const commands[] = {
        "SET OPTIONS DISPLAY_WIDTH=100 NORETRIES SAFE_DELETE ON_ERROR=CONTINUE NOCOMMAND_DELAY",
        "! a comment line that the loop skips",
        "show opt",
        "FILE ?",
        "SET OPTIONS DISPLAY_WIDTH=?",
        "exit now",
    };
    constexpr int count = sizeof commands / sizeof commands[0];
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += commands[i % count];
        text += '\n';
    }
    return text;
}

void BM_CommandFile(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    std::string text = command_file(lines);
    FILE* sink = std::fopen("/dev/null", "w");
    ss_set_out(sink);
    _parseblk* pb = ss_session_create();
    // Zero delay, so the timing holds no pause between commands.
    pb->state->options.command_delay = 0;
    for (auto _ : state) {
        // A fresh read-only stream over the same text each iteration, so every pass reads the file
        // from its first line.
        FILE* file = fmemopen(text.data(), text.size(), "r");
        ss_commands_from_file(file, pb);
        std::fclose(file);
    }
    // Items are command lines, so the rate reads as lines per second.
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    ss_session_destroy(pb);
    std::fclose(sink);
}
BENCHMARK(BM_CommandFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
