// A private working folder (mode 0700, under $TMPDIR or /tmp) for work that
// must leave nothing behind: removed with everything in it when its owner
// goes, or earlier by remove().
#pragma once

#include <string>

class ss_private_dir {
public:
    ss_private_dir() = default;
    ~ss_private_dir() { remove(); }
    ss_private_dir(const ss_private_dir&) = delete;
    ss_private_dir& operator=(const ss_private_dir&) = delete;

    // Makes the folder, named PREFIX.XXXXXX; false with the reason.
    bool create(const char* prefix, std::string& error);
    // Removes it with its contents (symbolic links in it are removed, not
    // followed); nothing when there is none.
    void remove();
    bool made() const { return !path_.empty(); }
    // Its absolute path.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes a private file (0600) of the folder whole, never through a
    // name that exists already; false with the reason.
    bool write_file(const std::string& name, const std::string& text, std::string& error) const;

private:
    std::string path_;
};
