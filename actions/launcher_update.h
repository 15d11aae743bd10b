#pragma once
// The launcher's own builds: the update step of its refresh, the clean-up of
// the build it replaced, and "Restart now". Only the launcher calls these;
// the command-line tool never replaces or restarts itself.
#include <string>
#include <vector>

#include "actions/server_refresh.h"
#include "core/shared_types.h"

namespace varonel {

// The refresh's update step for the program at ownPath, checked against the
// release key in use; the download's bytes go to the shared progress.
LauncherUpdateCheck launcherUpdateStep(const std::string& ownPath);
// The same for the running program.
LauncherUpdateCheck launcherUpdateStep();

// At start-up, right after the single-instance lock: removes the build an
// update moved aside (retrying a while from a thread of its own).
void clearOldLauncherBuilds();

// What the new build is started with: the server option when the server is
// not the maker's, else nothing.
std::vector<std::string> restartArguments(const ServerEndpoint& server);

// Starts the program at ownPath with restartArguments and, when it started,
// sets quitRequested (the frame loop leaves once no task runs). A program
// that cannot be started leaves the launcher running and logs nothing.
bool restartLauncherFrom(const std::string& ownPath);

// "Restart now": the same for the running program.
bool restartNow();

}  // namespace varonel
