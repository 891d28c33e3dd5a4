// Common ground for the client library's tests: every process-wide setting
// back to its start value, the seams restored, and the debug log pointed at
// a private temporary directory (never the real one in /tmp).
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "EMClientAPIDebug.h"
#include "EMClientAPISeams.h"

namespace clienttest {

// The local host as the tests' seams describe it, so that no test depends on
// what this machine's resolver knows of its own name or of "localhost". The
// address is not a loopback one: a request naming it took it from the name,
// not from the connection.
inline constexpr char kLocalName[] = "client-test-host";
inline constexpr char kLocalAddress[] = "10.20.30.40";

inline int local_host_name(char* name, size_t size) {
    std::snprintf(name, size, "%s", kLocalName);
    return 0;
}

inline int local_resolver(const char* host, in_addr* address) {
    if (host == nullptr || std::strcmp(host, kLocalName) != 0) return -1;
    return ::inet_pton(AF_INET, kLocalAddress, address) == 1 ? 0 : -1;
}

}  // namespace clienttest

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/client_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        log_ = dir_ + "/debug.txt";
        ::setenv("FILE_NAME", log_.c_str(), 1);
        ::unsetenv("FILE_SIZE");
        ::unsetenv("LOG_LEVEL");
        gstrDebugFilename = log_.c_str();
        gnDebugMode = 0;
        gnTNGDebugMode = 0;
        gnFileSize = 0;
        gnTNGDebugBusy = 0;
    }

    void TearDown() override {
        EMClientAPISetSleep(nullptr);
        EMClientAPISetClock(nullptr);
        EMClientAPISetMonotonicClock(nullptr);
        EMClientAPISetHostName(nullptr);
        EMClientAPISetResolver(nullptr);
        EMClientAPISetServiceLookup(nullptr);
        gnDebugMode = 0;
        gnTNGDebugMode = 0;
        gnFileSize = 0;
        ::unsetenv("FILE_SIZE");
        ::unsetenv("LOG_LEVEL");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        ::unsetenv("FILE_NAME");
    }

    static std::string read_file(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static bool exists(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    }

    std::string dir_;
    std::string log_;
};
