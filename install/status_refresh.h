#pragma once
// What the installation on disk looks like, for the panel: the manifest
// summary, whether X-Plane runs, the plugin, the xPilot bridge and the
// outdated backups. The fields live here, above the layers that compute them,
// and are guarded by the core's stateMutex.
#include <string>
#include <vector>

#include "install/xpilot_bridge.h"
#include "scenery/manifest.h"

namespace varonel {

struct StatusState {
    // The cuts still in place: rows whose file is as the pass left it.
    SuppressionStatus suppression;
    bool passUnfinished = false;  // an Update & Suppress was stopped dead (pass/pass_journal.h)
    bool xplaneRunning = false;
    bool pluginPresent = false;
    std::string pluginVersion;
    BridgeStatus bridge;
    std::vector<std::string> outdatedCopyList;  // refreshed by the full form only
};

extern StatusState statusState;

// The first line of pluginFolder + "/version.txt" without trailing line feeds,
// carriage returns and spaces; empty when missing, without a line, or when the
// plugin folder is unknown.
std::string readPluginVersion(const std::string& pluginFolder);

// The manifest's summary over the files that still carry their cut: a file
// changed since (a pack its publisher updated, a cut a refused restore left
// recorded) darkens nothing and is not counted.
SuppressionStatus cutsInPlace(const Manifest& manifest);

// Re-reads the status into statusState: copies the folders under stateMutex,
// reads everything without it, then publishes the result under it. The full
// form also scans for outdated backups. Never logs.
void refreshStatus(bool full);

}  // namespace varonel
