#pragma once
// The host's side of the Windows tests under Wine.
#include <string>

namespace varonel {

// The host's path of a path on Wine's drive Z: (the host's root folder, where
// the test prefix keeps its temporary folder); other paths as they are.
std::string hostPath(const std::string& path);

}  // namespace varonel
