/*
 * Runs a private talo-sim process on a random loopback address and later stops it. find_program
 * looks for the executable in $TALO_SIM, beside this program, in the build tree and then on PATH.
 * start draws an address other than `avoid` and calls start_on up to five times, drawing again
 * only when the simulator said its address was in use. start_on forks and execs the simulator with
 * its output on a pipe, waits up to 10 seconds for its ready line and copies what it said to the
 * output file. stop, also run by the destructor, ends and reaps the process recorded in pid_.
 */
#include "corvane_copy_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "corvane_interrupt.h"

namespace {

using namespace std::chrono_literals;

// A path counts only when stat succeeds, it names a regular file and this process may execute it.
bool is_program(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string own_folder() {
    char self[PATH_MAX];
    // readlink does not terminate the buffer, so one byte is kept back and the returned length
    // builds the string; on failure the folder is empty and find_program skips both candidates
    // beside the program.
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string path(self, static_cast<size_t>(n));
    // Cut at the last '/': "/opt/talo/bin/talo" gives "/opt/talo/bin".
    return path.substr(0, path.rfind('/'));
}

// The simulator's last line of output: why it stopped.
std::string last_line(const std::string& text) {
    // Line ends are stripped first so a final newline does not leave an empty last line: "a\nport
    // in use\n" gives "port in use".
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
    size_t from = trimmed.rfind('\n');
    return from == std::string::npos ? trimmed : trimmed.substr(from + 1);
}

std::string random_loopback_address(std::mt19937& random) {
    // Second numbers from 128 up: clear of the addresses people usually
    // give a simulator of their own (127.0.0.x, 127.1.x.y).
    std::uniform_int_distribution<int> high(128, 254), any(0, 255), last(1, 254);
    return "127." + std::to_string(high(random)) + "." + std::to_string(any(random)) + "." +
           std::to_string(last(random));
}

}  // namespace

std::string ss_copy_sim::find_program(std::string& searched) {
    // A set but unusable $TALO_SIM ends the search with an empty result; no other place is tried.
    if (const char* named = std::getenv("TALO_SIM"); named && *named) {
        searched = std::string("$TALO_SIM (") + named + ")";
        return is_program(named) ? named : std::string();
    }
    std::vector<std::string> candidates;
    std::string folder = own_folder();
    if (!folder.empty()) {
        candidates.push_back(folder + "/talo-sim");
        candidates.push_back(folder + "/../sim/talo-sim");  // the build tree
    }
    searched = "beside talo";
    if (const char* path = std::getenv("PATH")) {
        searched += " and on PATH";
        std::string entries = path;
        // The `<=` takes the entry after the last colon, and an empty entry (as in "a::b" or a
        // trailing colon) stands for the current directory.
        for (size_t from = 0; from <= entries.size();) {
            size_t colon = entries.find(':', from);
            if (colon == std::string::npos) colon = entries.size();
            std::string dir = entries.substr(from, colon - from);
            candidates.push_back((dir.empty() ? "." : dir) + "/talo-sim");
            from = colon + 1;
        }
    }
    // The first match in push order wins: beside the program, the build tree, then PATH entries in
    // their listed order.
    for (const std::string& candidate : candidates)
        if (is_program(candidate)) return candidate;
    return {};
}

bool ss_copy_sim::start(const std::string& program, const std::string& scenario, const std::string& output_file,
                        const std::string& avoid, std::string& error) {
    std::mt19937 random(std::random_device{}());
    // An address another process listens on already: another one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Drawn again until it differs from `avoid`, so no attempt uses the excluded address.
        do address_ = random_loopback_address(random);
        while (address_ == avoid);
        bool address_taken = false;
        if (start_on(program, scenario, output_file, error, address_taken)) return true;
        // Any failure other than an address in use returns at once, with start_on's error.
        if (!address_taken) return false;
    }
    return false;
}

bool ss_copy_sim::start_on(const std::string& program, const std::string& scenario, const std::string& output_file,
                           std::string& error, bool& address_taken) {
    // O_TRUNC empties a previous run's output, O_NOFOLLOW refuses a symbolic link at that name,
    // and 0600 keeps a new file to its owner.
    int out = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        error = "cannot create " + output_file + ": " + std::strerror(errno);
        return false;
    }
    // What it says until it is ready comes through a pipe, so TALO waits on
    // its words rather than polling; the rest goes nowhere (it ignores
    // SIGPIPE once it is ready).
    int said[2];
    if (::pipe2(said, O_CLOEXEC) != 0) {
        error = std::string("cannot start talo-sim: ") + std::strerror(errno);
        ::close(out);
        return false;
    }
    std::vector<std::string> args = {program, "--address", address_, "--control-port", "0", "--scenario", scenario};
    std::vector<char*> argv;
    // argv points into `args`, built before fork so the child only passes them to execv.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Taken before fork: if TALO died before the child's prctl, no death signal would come, so the
    // child compares getppid with it and exits.
    pid_t parent = ::getpid();
    pid_t child = ::fork();
    if (child < 0) {
        error = std::string("cannot start talo-sim: ") + std::strerror(errno);
        ::close(out);
        ::close(said[0]);
        ::close(said[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here to exec.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        // The simulator starts with no signal blocked and with default handling of SIGINT and
        // SIGTERM, whatever TALO had set.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) ::dup2(in, 0);
        ::dup2(said[1], 1);
        ::dup2(said[1], 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(said[1]);
    // Recorded before waiting so the stop() on every failure path below can kill and reap the
    // child.
    pid_ = child;
    std::string text;
    bool ready = false, ended = false;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!ready && !ended) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Short waits, so an interrupt is seen while it starts.
        pollfd p{said[0], POLLIN, 0};
        // Each wait lasts at most 100 ms or what is left of the deadline, whichever is shorter.
        int n = ::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 100)));
        if (ss_interrupted()) break;
        // A timeout or a failed poll goes back to the deadline check.
        if (n <= 0) continue;
        char buffer[4096];
        ssize_t got = ::read(said[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // End of file: the parent closed its write end, so this comes only once the child's copies
        // are closed, as when it exits or exec fails.
        if (got <= 0) {
            ended = true;
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
        // The whole collected text is searched each time, so a ready line split across two reads
        // is still found.
        ready = text.find("talo-sim: ready\n") != std::string::npos;
    }
    ::close(said[0]);
    if (::write(out, text.data(), text.size()) < 0) {
        // The record of its start is for a person looking; losing it loses nothing.
    }
    ::close(out);
    if (ready) return true;
    // The reason is chosen in order: interrupt, then the pipe's end, else the deadline passed.
    stop();
    if (ss_interrupted()) {
        error = "interrupted";
    } else if (ended) {
        // Only here is address_taken set, which is what makes start try another address.
        address_taken = text.find("in use") != std::string::npos;
        error = "talo-sim did not start: " + (text.empty() ? std::string("no output") : last_line(text));
    } else {
        error = "talo-sim was not ready within 10 seconds";
    }
    return false;
}

void ss_copy_sim::stop() {
    // pid_ is -1 before start and after every stop, so a second stop or the destructor does
    // nothing.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Waited for through a descriptor of the process: no polling.
    int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (handle >= 0) {
        pollfd p{handle, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) ::kill(pid_, SIGKILL);
        ::close(handle);
    } else {
        // A kernel without process descriptors: asked every 10 ms.
        int status = 0;
        // WNOHANG gives 0 while the child runs; reaping it or an error ends the loop, and after
        // 500 waits of 10 ms it is killed.
        for (int waited = 0; ::waitpid(pid_, &status, WNOHANG) == 0; waited += 10) {
            if (waited >= 5000) {
                ::kill(pid_, SIGKILL);
                break;
            }
            ::poll(nullptr, 0, 10);
        }
    }
    // Reaped here, unless the loop above did (then ECHILD ends it).
    int status = 0;
    // A blocking wait retried on EINTR; after SIGKILL it waits for the kill to land.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}
