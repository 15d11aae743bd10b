#pragma once
// A fresh folder under the temporary folder, removed again when the test ends.
#include <cstdint>
#include <map>
#include <string>

namespace varonel {

struct TempFolder {
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Absolute path without a trailing "/".
    const std::string& path() const { return root; }
    // path() + "/" + relative.
    std::string operator/(const std::string& relative) const { return root + "/" + relative; }

    // Writes a file (creating its folders) and returns its full path.
    std::string write(const std::string& relative, const std::string& content) const;

    std::string root;
};

// The whole content of a file, or "<missing>" when it cannot be read.
std::string slurp(const std::string& path);
bool exists(const std::string& path);
// Sets a file's modification time (seconds since 1970-01-01 UTC).
void setModifiedTime(const std::string& path, int64_t seconds);

// Every file below `folder` (recursively), full path to content.
std::map<std::string, std::string> filesUnder(const std::string& folder);

}  // namespace varonel
