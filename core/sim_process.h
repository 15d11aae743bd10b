#pragma once
// Whether the simulator (or anything else started from inside its folder) runs.
#include <string>

namespace varonel {

// processRunningUnder on the folder lower-cased (ASCII letters only). The
// folder is an installation path ending with "/"; an empty one gives false.
bool isXPlaneRunning(const std::string& folder);

}  // namespace varonel
