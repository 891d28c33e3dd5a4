/*
 * Builds a cookie stream whose every write goes through write, which copies the data to the target
 * and appends it to kept_. mark and since_mark flush the stream first, so text still buffered
 * counts.
 */
#include "corvane_output_tee.h"

namespace {
constexpr size_t kept_limit = 64 * 1024;
}

ss_output_tee::ss_output_tee(FILE* target) : target_(target) {
    cookie_io_functions_t io{};
    io.write = &ss_output_tee::write;
    stream_ = fopencookie(this, "w", io);
    // Line by line, as a terminal would see it: nothing waits in two buffers.
    if (stream_) std::setvbuf(stream_, nullptr, _IOLBF, 0);
}

ss_output_tee::~ss_output_tee() {
    if (stream_) std::fclose(stream_);
}

void ss_output_tee::mark() {
    if (stream_) std::fflush(stream_);
    kept_.clear();
}

std::string ss_output_tee::since_mark() {
    if (stream_) std::fflush(stream_);
    return kept_;
}

ssize_t ss_output_tee::write(void* cookie, const char* data, size_t size) {
    auto* tee = static_cast<ss_output_tee*>(cookie);
    // A short write to the target returns -1, which the stream reports as an error.
    if (tee->target_ && std::fwrite(data, 1, size, tee->target_) != size) return -1;
    tee->kept_.append(data, size);
    // Trimming waits until kept_ passes 128 KiB, then cuts back to the last 64 KiB, so it runs
    // about once per 64 KiB written.
    if (tee->kept_.size() > 2 * kept_limit) tee->kept_.erase(0, tee->kept_.size() - kept_limit);
    return static_cast<ssize_t>(size);
}
