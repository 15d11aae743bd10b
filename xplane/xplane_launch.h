#pragma once
// Starting the simulator from its installation folder.
#include <string>

namespace varonel {

// The simulator's executable this platform starts, inside the installation.
#ifdef _WIN32
inline constexpr const char* XPLANE_EXECUTABLE = "X-Plane.exe";
#else
inline constexpr const char* XPLANE_EXECUTABLE = "X-Plane-x86_64";
#endif

// Starts the simulator of the installation `folder` (ending with "/") in that
// folder, without waiting. False with a one-line message when it cannot.
bool launchXPlane(const std::string& folder, std::string& message);

}  // namespace varonel
