#pragma once
// The status rows in words, as the panel shows them, for the panel and for
// the command-line tool's `status`.
#include <string>
#include <vector>

#include "install/status_refresh.h"

namespace varonel {

// The value of the "Plugin" row (without the update offer).
std::string pluginStatusText(bool pluginPresent, const std::string& pluginVersion);
// The value of the "Scenery" row; an Update & Suppress stopped dead says so
// whatever the manifest counts.
std::string sceneryStatusText(const SuppressionStatus& suppression, bool passUnfinished);
// The value of the "Sim" row.
std::string simStatusText(bool xplaneRunning);
// The value of the "Bridge" row.
std::string bridgeStatusText(const BridgeStatus& bridge);

// Every status field, one "label: value" line each (details indented below),
// read under stateMutex.
std::vector<std::string> statusReport();

}  // namespace varonel
