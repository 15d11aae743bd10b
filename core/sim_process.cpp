/*
 * Lower-cases the folder's ASCII letters and asks the platform whether a process runs under it.
 */
#include "core/sim_process.h"

#include "core/path_text.h"
#include "core/platform.h"

namespace varonel {

bool isXPlaneRunning(const std::string& folder) {
    if (folder.empty()) return false;
    return processRunningUnder(asciiLower(folder));
}

}  // namespace varonel
