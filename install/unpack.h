#pragma once
// Unpacking a downloaded zip archive into a folder. Each system brings its own
// unpacker behind this one call; all give the same messages.
#include <cstdint>
#include <string>

namespace varonel {

// Bounds on what one archive may unpack to, so a hostile archive cannot fill
// the disk (a zip bomb) or the folder table.
struct UnpackLimits {
    int64_t maxTotalBytes = int64_t(1) << 30;
    int maxEntries = 20000;
};

// Unpacks `zip` into `destination` (which exists). Every entry is checked
// before anything is written: an absolute path, a ".." component, a name
// holding a backslash, a link, a device or pipe, or an archive over the
// limits is refused as a whole. False
// with "the download could not be unpacked (...)" on any failure.
bool unpackZip(const std::string& zip, const std::string& destination, std::string& message,
               const UnpackLimits& limits = {});

}  // namespace varonel
