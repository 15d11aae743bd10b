// varonel-cli: the launcher's actions without the window. Each command runs
// the same task code as the window's buttons and prints the log.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "actions/bridge_action.h"
#include "actions/launch_action.h"
#include "actions/plugin_action.h"
#include "actions/server_refresh.h"
#include "actions/startup_actions.h"
#include "apps/cli_run.h"
#include "apps/cli_scenery.h"
#include "core/app_state.h"
#include "core/platform.h"
#include "core/program_arguments.h"
#include "install/status_refresh.h"
#include "install/status_report.h"
#include "net/server_state.h"

using namespace varonel;

namespace {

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
                 "  launch              prepare the scenery, start X-Plane and wait until it is up\n"
                 "  install-plugin      install or update the published plugin in X-Plane; with\n"
                 "                      --reinstall also the version that is installed already\n"
                 "  install-bridge      copy the packaged xPilot bridge into xPilot\n"
                 "  refresh             fetch the light database and the published plugin version\n");
    std::fputs(SCENERY_COMMANDS_HELP, out);
    return out == stdout ? 0 : 2;
}

// Exit code 1 while an Update & Suppress stopped dead leaves its files to restore.
int status() {
    std::vector<std::string> seen;
    drainLog(seen);
    for (const std::string& line : statusReport()) std::printf("%s\n", line.c_str());
    std::lock_guard<std::mutex> lock(stateMutex);
    return statusState.passUnfinished ? 1 : 0;
}

// Exit code 0 once X-Plane is up; the launcher's own window would close then.
int launch() {
    if (!holdSingleInstance()) return 1;
    std::vector<std::string> seen;
    return exitStatus(runTaskToEnd([] { startLaunch(); }, seen));
}

// Exit code 0 when xPilot now has the packaged bridge.
int installXPilotBridge() {
    if (!holdSingleInstance()) return 1;
    std::vector<std::string> seen;
    return exitStatus(runTaskToEnd(startInstallBridge, seen));
}

// Exit code 0 when the published plugin is now in X-Plane's plugin folder.
// The refresh tells which plugin is published.
int installPluginCommand(bool sameVersionAgain) {
    if (!holdSingleInstance()) return 1;
    refreshServerData();
    std::vector<std::string> seen;
    return exitStatus(runTaskToEnd([sameVersionAgain] { startInstallPlugin(sameVersionAgain); }, seen));
}

// The server part of the "checking" task; exit code 1 when the database did not load.
int refresh() {
    refreshServerData();
    std::vector<std::string> seen;
    drainLog(seen);
    TaskResult outcome;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (serverState.publishedPluginKnown)
            std::printf("published plugin: %s  %s\n", serverState.publishedPlugin.version.c_str(),
                        serverState.publishedPlugin.url.c_str());
        if (!serverState.dbLoaded) outcome = {false, serverState.dbError};
    }
    return exitStatus(outcome);
}

int runCommandLine(int argc, char** argv) {
    StartupOptions options;
    options.arguments = programArguments(argc, argv);
    std::string command;
    std::vector<std::string> operands;  // what follows the command
    bool reinstall = false;
    const auto& args = options.arguments;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") return usage(stdout);
        if (args[i] == "--host" && i + 1 < args.size()) {
            ++i;
        } else if (args[i] == "--xplane" && i + 1 < args.size()) {
            options.xplaneFolder = args[++i];
        } else if (command.empty() && args[i].rfind("--", 0) != 0) {
            command = args[i];
        } else if (command == "install-plugin" && args[i] == "--reinstall") {
            reinstall = true;
        } else if (!command.empty() && isSceneryCommand(command)) {
            operands.push_back(args[i]);
        } else {
            std::fprintf(stderr, "!! unknown argument: %s\n", args[i].c_str());
            return usage(stderr);
        }
    }
    if (command.empty()) return usage(stderr);

    options.commandLineTool = true;
    // Only the status command and the installers read the status.
    options.statusShown = !isSceneryCommand(command);
    const TaskResult prepared = prepareLauncher(options);
    if (!prepared.ok) {
        std::vector<std::string> seen;
        drainLog(seen);
        return exitStatus(prepared);
    }
    if (command == "status") return status();
    if (command == "launch") return launch();
    if (command == "install-plugin") return installPluginCommand(reinstall);
    if (command == "install-bridge") return installXPilotBridge();
    if (command == "refresh") return refresh();
    if (isSceneryCommand(command)) return runSceneryCommand(command, operands);
    std::fprintf(stderr, "!! unknown command: %s\n", command.c_str());
    return usage(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();  // before any thread: the pass streams large files block by block
    const int code = runCommandLine(argc, argv);
    // Every file the command wrote is flushed and closed by now. Leaving
    // without the destructors spares freeing the light database and the rest
    // piece by piece; the system takes it all back.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
