// The private copy a rehearsal works on: a talo-sim process on a loopback
// address of its own, started from a scenario file and stopped (and waited
// for) however the rehearsal ends. It lives in a process group of its own,
// so the terminal's Ctrl-C reaches TALO, which stops it in order; and it
// goes when TALO goes, even killed.
#pragma once

#include <sys/types.h>

#include <string>

class ss_copy_sim {
public:
    ss_copy_sim() = default;
    ~ss_copy_sim() { stop(); }
    ss_copy_sim(const ss_copy_sim&) = delete;
    ss_copy_sim& operator=(const ss_copy_sim&) = delete;

    // The talo-sim to start: $TALO_SIM when set, else the one beside this
    // program (or in the build tree's sim folder), else the first on PATH.
    // Empty, with where it looked in `searched`, when there is none.
    static std::string find_program(std::string& searched);

    // Starts `program` with the scenario, its output going to `output_file`
    // (created private), on an address in 127.0.0.0/8 other than `avoid`,
    // and waits until it is ready. False with the reason; also false (and
    // stopped) when an interrupt arrives while it waits.
    bool start(const std::string& program, const std::string& scenario, const std::string& output_file,
               const std::string& avoid, std::string& error);
    // SIGTERM, then SIGKILL when it has not gone within 5 seconds.
    void stop();

    pid_t pid() const { return pid_; }
    const std::string& address() const { return address_; }

private:
    bool start_on(const std::string& program, const std::string& scenario, const std::string& output_file,
                  std::string& error, bool& address_taken);
    pid_t pid_ = -1;
    std::string address_;
};
