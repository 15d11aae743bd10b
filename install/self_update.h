#pragma once
// The launcher keeps itself current: when the server publishes a newer build
// for this system, it is downloaded, checked (size, program header, the
// maker's signature) and put in place of the running program file, which
// moves aside to ".old" until the next start removes it. A copy installed by
// the system's package manager is left to that package manager.
#include <string>
#include <vector>

#include "core/shared_types.h"
#include "net/http.h"

namespace varonel {

// The launcher's own version, the build's project version.
extern const char* const launcherVersion;

// A download shorter than this is not a launcher build.
inline constexpr int64_t SMALLEST_LAUNCHER_BUILD = 100000;

// True when the program at ownPath belongs to the system's package manager:
// below /usr, or in a folder this user cannot write to.
bool isPackageManaged(const std::string& ownPath);

// Asks `server` for the published build of this system and, when it is newer
// than launcherVersion, replaces the program at ownPath with it after checking
// it against `releaseKey` (base64). True when nothing went wrong (also when
// nothing newer is published, or a package manager owns the program);
// `updated` only when a new build was put in place. Progress lines go to the
// sink, the download's bytes to `download` (may be empty).
bool checkLauncherUpdate(const ServerEndpoint& server, const std::string& ownPath, const std::string& releaseKey,
                         const LogSink& progress, bool& updated, std::string& message,
                         const DownloadProgress& download = {});

// Where a new build is downloaded and checked: ownPath + ".new".
std::string newBuildPath(const std::string& ownPath);

// Puts the new build (newBuildPath) in place of the program at ownPath,
// moving the running one to ownPath + ".old". On failure the program at
// ownPath is as it was and the new build is gone.
bool replaceRunningLauncher(const std::string& ownPath, std::string& message);

// Deletes ownPath + ".old", then ".old.old" and so on while one was deleted.
void removeOldBuilds(const std::string& ownPath);

// removeOldBuilds now, and while ownPath + ".old" stays (the old process may
// still be closing), again from a short-lived thread every 500 ms, 30 times at
// most.
void removeOldBuildsAtStart(const std::string& ownPath);

// Starts the program at ownPath with the arguments, without waiting; true when
// it started.
bool restartLauncher(const std::string& ownPath, const std::vector<std::string>& arguments);

}  // namespace varonel
