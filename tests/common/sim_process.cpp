/*
 * Runs the simulator binary as a child process on a loopback address and waits for its ready line,
 * reading both of its output streams through one pipe. stop() ends the child with SIGTERM, falls
 * back to SIGKILL, and collects whatever output is left. The free functions talk to the simulator
 * over TCP: they connect, send every byte, and read either until the peer closes or until a full
 * HTTP response by Content-Length. control() sends one command on a control port.
 */
#include "sim_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace simtest {

namespace {
using Clock = std::chrono::steady_clock;
}

std::string unique_loopback_address() {
    static std::atomic<int> counter{0};
    unsigned pid = static_cast<unsigned>(getpid());
    int n = counter.fetch_add(1);
    return "127." + std::to_string(2 + (n + pid / (254u * 256u)) % 250) + "." + std::to_string((pid / 254) % 256) + "." +
           std::to_string(pid % 254 + 1);
}

SimProcess::~SimProcess() { stop(); }

bool SimProcess::start(const std::vector<std::string>& args, const std::string& address) {
    address_ = address.empty() ? unique_loopback_address() : address;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    std::vector<std::string> argv_s = {TALO_SIM_BINARY, "--address", address_};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    // The parent's pid is taken before fork so the child can tell whether the parent died before
    // the death signal was armed.
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // A test killed for its time limit takes its simulator with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent is already gone, its exit happened before prctl and no signal would ever
        // come, so the child leaves at once.
        if (getppid() != parent) _exit(127);
        // Standard output and standard error both go to the pipe, so the ready line and any error
        // text collect together in output_.
        dup2(pipe_fds[1], 1);
        dup2(pipe_fds[1], 2);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        std::vector<char*> argv;
        // execv needs non-const char pointers; they point into the child's own argv_s, which stays
        // alive until exec.
        for (std::string& a : argv_s) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the write end closed in the parent, read returns 0 once the child and its copies of the
    // pipe are gone.
    close(pipe_fds[1]);
    out_fd_ = pipe_fds[0];
    auto deadline = Clock::now() + std::chrono::seconds(10);
    // The poll waits 100 ms so the ten-second deadline is checked. The marker is searched for in
    // everything read so far, because it may arrive split across reads. Reaching end of file stops
    // waiting early.
    while (Clock::now() < deadline) {
        pollfd p{out_fd_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[1024];
        ssize_t n = read(out_fd_, buf, sizeof buf);
        if (n <= 0) break;
        output_.append(buf, static_cast<size_t>(n));
        if (output_.find("talo-sim: ready\n") != std::string::npos) return true;
    }
    stop();
    return false;
}

int SimProcess::stop() {
    // A process never started, or one already stopped, gives -1, so a second call, such as the one
    // from the destructor, does nothing.
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = -1;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    bool exited = false;
    // The child gets five seconds to exit, checked every 20 ms without blocking.
    while (Clock::now() < deadline) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!exited) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        // A killed child reports -1 rather than its wait status.
        status = -1;
    }
    char buf[4096];
    // With the child reaped, the remaining pipe contents are drained to end of file so output_
    // holds its last words.
    for (ssize_t n; (n = read(out_fd_, buf, sizeof buf)) > 0;) output_.append(buf, static_cast<size_t>(n));
    close(out_fd_);
    out_fd_ = -1;
    pid_ = -1;
    return status;
}

int connect_to(const std::string& address, int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    timeval tv{5, 0};
    // The five-second send time-out keeps a stalled peer from blocking a send forever.
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool send_text(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, and the loop
        // resends whatever a partial send left over.
        ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

namespace {
// One read with a time limit: bytes appended, 0 at close, -1 on time-out.
ssize_t read_some(int fd, std::string& out, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    // A time-out or poll error gives -1, and a recv error is reported as 0, the same as a close.
    if (poll(&p, 1, timeout_ms) <= 0) return -1;
    char buf[65536];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
    return n < 0 ? 0 : n;
}
}  // namespace

// The loop ends on close or time-out, and reads counts only the reads that brought data.
std::string read_until_close(int fd, int timeout_ms, int* reads) {
    std::string out;
    for (ssize_t n; (n = read_some(fd, out, timeout_ms)) > 0;)
        if (reads) ++*reads;
    return out;
}

// The loop returns once the header block has ended and the body has reached Content-Length. For
// example, a header ending at offset 100 with Content-Length 20 needs 124 bytes. Only a
// Content-Length before the blank line counts, and stoul stops at the carriage return. Without
// one, reading goes on until close or time-out.
std::string read_http_response(int fd, int timeout_ms, int* reads) {
    std::string out;
    for (;;) {
        size_t head = out.find("\r\n\r\n");
        if (head != std::string::npos) {
            size_t cl = out.find("Content-Length: ");
            if (cl != std::string::npos && cl < head && out.size() >= head + 4 + std::stoul(out.substr(cl + 16)))
                return out;
        }
        if (read_some(fd, out, timeout_ms) <= 0) return out;
        if (reads) ++*reads;
    }
}

// The command is followed by quit and read until the connection closes. A failed connect returns
// the text "no control channel" in place of an answer.
std::string control(const std::string& address, const std::string& command, int port) {
    int fd = connect_to(address, port);
    if (fd < 0) return "no control channel";
    send_text(fd, command + "\nquit\n");
    std::string answer = read_until_close(fd);
    close(fd);
    return answer;
}

}  // namespace simtest
