#pragma once
// Finding the X-Plane 12 installation: telling whether a folder is one, the
// search at start-up (beside the launcher, the remembered folder, Steam), and
// the canonical form a folder takes before it becomes XPlaneRoot.
#include <string>
#include <vector>

namespace varonel {

// True when the folder holds any of the files an X-Plane installation has.
// Nothing checks the simulator's version number.
bool isXPlaneFolder(const std::string& folder);

// Absolute, links and dot segments resolved, forward slashes, ending with
// "/". An empty folder stays empty; one that does not exist or cannot be
// resolved comes back unchanged.
std::string canonicalFolder(const std::string& folder);

// The Steam folder itself first, then every library named in its
// steamapps/libraryfolders.vdf, each once. Empty when the folder is unknown.
std::vector<std::string> steamLibraries(const std::string& steamFolder);

// Searches for the installation, climbing from the folder of `launcherPath`
// (at most five folders), then the remembered folder, then the Steam
// libraries. Returns the folder with a trailing "/" or empty, and stores the
// places it looked at in appState.searchedPlaces.
std::string locateXPlane(const std::string& launcherPath);
// The search from the running launcher's own place.
std::string locateXPlane();

}  // namespace varonel
