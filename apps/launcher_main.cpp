// varonel-launcher: the launcher's own start-up, in the order the window
// needs: the command line, one launcher at a time, the stored setting and the
// X-Plane folder, the status, the first log line, then the "checking" task.
// The window and its frame loop take over after the check has started; until
// they exist, the program waits for the check and prints the log.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/cli_run.h"
#include "core/app_state.h"
#include "core/single_instance.h"
#include "actions/startup_actions.h"

int main(int argc, char** argv) {
    StartupOptions options;
    options.arguments.assign(argv, argv + argc);
    if (!takeSingleInstance()) {
        std::printf("%s\n", ALREADY_RUNNING_TEXT);
        return 0;
    }
    std::vector<std::string> seen;
    if (!prepareLauncher(options).ok) {
        drainLog(seen);
        return 1;
    }
    runTaskToEnd(startStartupCheck, seen);
    return 0;
}
