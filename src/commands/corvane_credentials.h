// Where SELECT MANAGER finds what its line leaves out, so that a password
// need not be typed where ps and the shell's history see it: a private
// credentials file ($TALO_CREDENTIALS or ~/.config/talo/credentials, lines
// "MANAGER[:PORT] USER PASSWORD", "*" any manager), then the environment
// (TALO_USER, TALO_PASSWORD), then, for a password at a terminal, a
// prompt that does not echo.
#pragma once

#include <optional>
#include <string>

struct ss_credential {
    std::string user;
    std::string password;
};

// The credentials file's path: $TALO_CREDENTIALS, else under $HOME; empty
// when neither is set.
std::string ss_credentials_path();

// The first line of the credentials file for `manager` (as SELECT MANAGER
// names it, "HOST" or "HOST:PORT") and, when given, `user`. A file that is
// not private to the user (a symbolic link, not a regular file, another
// owner, any group or other permission) is ignored with a warning line.
std::optional<ss_credential> ss_credentials_for(const std::string& manager, const char* user);

// "Password: " at the terminal, read with echo off (restored on every path,
// Ctrl-C included). False, with nothing read, when commands do not come
// from a terminal; false with `interrupted` set after Ctrl-C or SIGTERM.
bool ss_prompt_password(std::string& password, bool& interrupted);
