#pragma once
// The plugin row's Install/Update button: download the published plugin
// package, check its signature and put it into X-Plane's plugin folder.
#include "core/shared_types.h"

namespace varonel {

inline constexpr const char* INSTALL_PLUGIN_LABEL = "installing the plugin";
inline constexpr const char* UPDATE_PLUGIN_LABEL = "updating the plugin";

// Before the server has named a plugin there is nothing to install.
inline constexpr const char* NO_PUBLISHED_PLUGIN_TEXT = "the server has not said which plugin is published yet";

// "updating the plugin" when one is installed, else "installing the plugin".
const char* pluginTaskLabel(bool pluginPresent);

// The task, with the folder, server and published plugin as they stand; the
// download's bytes go to the shared progress.
TaskResult installPluginTask(const Installation& installation);

// The button, pressed (dropped while another task runs). The installed
// version is installed again only when `sameVersionAgain` (the pilot asked
// for it; the window never does).
void startInstallPlugin(bool sameVersionAgain = false);

}  // namespace varonel
