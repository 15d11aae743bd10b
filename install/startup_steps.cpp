#include "install/startup_steps.h"

#include "core/app_state.h"
#include "core/command_line.h"

namespace {

std::string withTrailingSlash(std::string folder) {
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string firstLogLine(const std::string& xplaneRoot) {
    if (xplaneRoot.empty()) return "!! X-Plane 12 was not found. Use Browse to point at it.";
    return "X-Plane: " + xplaneRoot;
}

void prepareLauncher(const StartupOptions& options) {
    applyHostOption(options.arguments, appState.server);
    std::string root = withTrailingSlash(options.xplaneFolder);
    appState.XPlaneRoot = root;
    appState.pluginFolder = root.empty() ? std::string() : root + "Resources/plugins/Varonel";
    LOG(firstLogLine(appState.XPlaneRoot));
}
