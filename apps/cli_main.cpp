// varonel-cli: the launcher's actions without the window. Each command runs
// the same task code as the window's buttons and prints the log.
#include <cstdio>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "install/startup_steps.h"
#include "net/refresh.h"
#include "net/server_state.h"

namespace {

void printLog() {
    for (const std::string& line : logSnapshot()) std::printf("%s\n", line.c_str());
}

int usage(FILE* out) {
    std::fprintf(out,
                 "usage: varonel-cli [--host host[:port]] [--xplane DIR] COMMAND\n"
                 "\n"
                 "options:\n"
                 "  --host host[:port]  the map server (port 443 speaks TLS)\n"
                 "  --xplane DIR        the X-Plane 12 folder\n"
                 "\n"
                 "commands:\n"
                 "  status              print what the launcher knows of the installation\n"
                 "  refresh             fetch the light database and the published plugin version\n");
    return out == stdout ? 0 : 2;
}

int status() {
    printLog();
    std::lock_guard<std::mutex> lock(stateMutex);
    std::printf("server:          %s:%u\n", appState.server.host.c_str(), appState.server.port);
    std::printf("X-Plane folder:  %s\n", appState.XPlaneRoot.empty() ? "(not found)" : appState.XPlaneRoot.c_str());
    std::printf("plugin folder:   %s\n", appState.pluginFolder.c_str());
    return 0;
}

// The server part of the "checking" task; exit code 1 when the database did not load.
int refresh() {
    refreshFromServer();
    printLog();
    std::lock_guard<std::mutex> lock(stateMutex);
    if (serverState.publishedPluginKnown)
        std::printf("published plugin: %s  %s\n", serverState.publishedPlugin.version.c_str(),
                    serverState.publishedPlugin.url.c_str());
    return serverState.dbLoaded ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    StartupOptions options;
    options.arguments.assign(argv, argv + argc);
    std::string command;
    const auto& args = options.arguments;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") return usage(stdout);
        if (args[i] == "--host" && i + 1 < args.size()) {
            ++i;
        } else if (args[i] == "--xplane" && i + 1 < args.size()) {
            options.xplaneFolder = args[++i];
        } else if (command.empty() && args[i].rfind("--", 0) != 0) {
            command = args[i];
        } else {
            std::fprintf(stderr, "!! unknown argument: %s\n", args[i].c_str());
            return usage(stderr);
        }
    }
    if (command.empty()) return usage(stderr);

    prepareLauncher(options);
    if (command == "status") return status();
    if (command == "refresh") return refresh();
    std::fprintf(stderr, "!! unknown command: %s\n", command.c_str());
    return usage(stderr);
}
