/*
 * Runs the talo binary once for a case and collects its output, how that output arrived, the
 * sleeps it logged and its exit status. run_talo feeds the input through a file and builds the
 * environment and arguments. It then spawns talo in the case directory with stdout on a pipe and
 * reads the pipe until its end or a timeout. It can also send a signal once a marker text appears.
 */
#include "talo_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

TaloRun run_talo(const TaloInvocation& invocation) {
    std::filesystem::path dir = invocation.dir;
    // Hidden names, so a case's own files cannot clash with them.
    std::string in_path = dir / ".talo-stdin", sleep_log = dir / ".talo-sleeps";
    write_file(in_path, invocation.input);
    // Removes any log left from earlier, so the sleeps read back come from this run alone.
    std::filesystem::remove(sleep_log);

    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        size_t equals = entry.find('=');
        if (equals != std::string::npos) env[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    // Dropped before the case's own variables are applied, so only a case that sets it passes it
    // on.
    env.erase("TALO_CLOCK_START");
    for (const auto& [name, value] : invocation.env) env[name] = value;
    env["LD_PRELOAD"] = TALO_TEST_CLOCK;
    env["TALO_SLEEP_LOG"] = sleep_log;
    // The sanitizer runtime would insist on being loaded first.
    std::string& asan = env["ASAN_OPTIONS"];
    asan += (asan.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
    std::vector<std::string> env_text;
    for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
    // envp and argv point into the buffers of env_text and arg_text, so both vectors must outlive
    // the spawn.
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string program = TALO_BINARY;
    std::vector<std::string> arg_text{program};
    arg_text.insert(arg_text.end(), invocation.args.begin(), invocation.args.end());
    std::vector<char*> argv;
    for (auto& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // O_CLOEXEC keeps the read end out of the child. The dup2 onto fd 1 still gives the child the
    // write end.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or the pipe never reaches its end and the loop runs
    // until the timeout.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " + program);
    }

    TaloRun run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(invocation.timeout_seconds);
    int wait_status = 0;
    // signalled starts out true when no signal is asked for, which skips the marker search.
    bool killed = false, exited = false, signalled = invocation.signal == 0, open = true;
    // Reads until the pipe's end, which comes when talo exits (it holds the
    // only writing end).
    while (open) {
        pollfd p{out[0], POLLIN, 0};
        // Polling in 20 ms steps lets the deadline be checked even while talo prints nothing.
        int ready = poll(&p, 1, 20);
        if (ready > 0) {
            char buffer[65536];
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0) {
                run.output.append(buffer, static_cast<std::size_t>(n));
                // Records the running size after each read, which marks where the output came in
                // separate chunks.
                run.arrivals.push_back(run.output.size());
                // Searching all the output so far finds a marker even when it is split across two
                // reads.
                if (!signalled && run.output.find(invocation.signal_when) != std::string::npos) {
                    kill(pid, invocation.signal);
                    signalled = true;
                }
            } else if (n == 0 || errno != EINTR) {
                open = false;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
    }
    close(out[0]);
    waitpid(pid, &wait_status, 0);
    exited = !killed;
    if (killed) run.output += "\n<killed: timeout>";
    std::istringstream sleeps(read_file(sleep_log));
    for (double seconds; sleeps >> seconds;) run.sleeps.push_back(seconds);
    // The status is set only for a normal exit that was not killed for the timeout.
    if (exited && WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    for (const std::string& path : {in_path, sleep_log}) std::filesystem::remove(path);
    return run;
}
