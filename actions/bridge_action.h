#pragma once
// "Install bridge": copy the packaged xPilot bridge into xPilot.
#include "core/shared_types.h"

namespace varonel {

inline constexpr const char* BRIDGE_LABEL = "installing the xPilot bridge";

// The task, with the bridge status of the last refresh.
TaskResult installBridgeTask(const Installation& installation);

// The button, pressed (dropped while another task runs).
void startInstallBridge();

}  // namespace varonel
