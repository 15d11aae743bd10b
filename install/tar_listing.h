#pragma once
// The Windows unpacker's check before it unpacks: what the system's tar
// (bsdtar) lists of a zip archive, and why that archive may not be unpacked.
#include <cstdint>
#include <string>
#include <vector>

#include "install/unpack.h"

namespace varonel {

struct TarEntry {
    std::string name;
    char type = '-';   // the listing's first mode letter: '-' file, 'd' folder, 'l' link, ...
    int64_t size = 0;  // bytes as the archive's header gives them
};

// Pairs the lines of `tar -tvf` (type and size) with those of `tar -tf`
// (the names, one a line, with tar's escapes undone). False when the two do
// not match up.
bool parseTarListing(const std::string& verbose, const std::string& names, std::vector<TarEntry>& entries);

// Why the archive may not be unpacked, in the unpack message's words (the
// same as the in-process unpacker's); empty when it may.
std::string tarRefusal(const std::vector<TarEntry>& entries, const UnpackLimits& limits);

}  // namespace varonel
