// A stream that writes through to another and keeps what went through it
// since the last mark: how a rehearsal shows a command's output as a run
// would and still knows the message of a command that failed.
#pragma once

#include <cstdio>
#include <string>

class ss_output_tee {
public:
    // A null target keeps what is written and passes it nowhere.
    explicit ss_output_tee(FILE* target);
    ~ss_output_tee();
    ss_output_tee(const ss_output_tee&) = delete;
    ss_output_tee& operator=(const ss_output_tee&) = delete;

    FILE* stream() const { return stream_; }
    // Forgets what was kept.
    void mark();
    // What was written since the mark (its last 64 KiB, for a command that
    // prints more).
    std::string since_mark();

private:
    static ssize_t write(void* cookie, const char* data, size_t size);
    FILE* target_;
    FILE* stream_ = nullptr;
    std::string kept_;
};
