#pragma once
// Checks the scenery tests share: temporary files left behind, and test
// content big enough to need more than one buffer.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fault_injector.h"

namespace varonel {

// Paths below `folder` that are our temporary files.
inline std::vector<std::string> temporaryFilesUnder(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string path = entry.path().string();
        auto endsWith = [&](const std::string& tail) {
            return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (endsWith(".varonel-tmp") || endsWith(".varonel-part")) found.push_back(path);
    }
    return found;
}

// A temporary file may only outlive a run whose fault was its own deletion;
// the next write of it, or the next restore, removes it.
inline bool leftoverExplained(const std::vector<std::string>& leftovers, const FaultInjector& fault) {
    if (leftovers.empty()) return true;
    return leftovers.size() == 1 && fault.hit && fault.hitOp == FileOp::REMOVE && fault.hitPath == leftovers[0];
}

// Bytes of every value, CR, LF and NUL, longer than one copy buffer.
inline std::string binaryContent(size_t size, unsigned seed = 1) {
    std::string out(size, '\0');
    unsigned x = seed;
    for (char& c : out) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return out;
}

}  // namespace varonel
