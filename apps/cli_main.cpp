// varonel-cli: the launcher's actions without the window. Each command runs
// the same task code as the window's buttons and prints the log.
#include <cstdio>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/command_line.h"

namespace {

void printLog() {
    for (const std::string& line : logSnapshot()) std::printf("%s\n", line.c_str());
}

int usage() {
    std::printf(
        "usage: varonel-cli [--host host[:port]] [--xplane DIR] COMMAND\n"
        "\n"
        "commands:\n"
        "  status     print what the launcher knows of the installation\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    std::string command;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--host" || args[i] == "--xplane") {
            ++i;
            continue;
        }
        if (args[i] == "--help" || args[i] == "-h") return usage(), 0;
        if (command.empty()) command = args[i];
    }
    applyHostOption(args, appState.server);
    if (command != "status") return usage();

    std::printf("server: %s:%u\n", appState.server.host.c_str(), appState.server.port);
    printLog();
    return 0;
}
