#include "core/sim_process.h"

#include "core/platform.h"

bool isXPlaneRunning(const std::string& folder) {
    if (folder.empty()) return false;
    std::string lower = folder;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return processRunningUnder(lower);
}
