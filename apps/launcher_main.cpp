// varonel-launcher: the launcher's own start-up, in the order the window
// needs: the command line, one launcher at a time, the clean-up of a build an
// update replaced, the stored setting and the X-Plane folder, the status, the first log line, the window, then the
// "checking" task and the frame loop. Where no display can be opened the
// program runs the check without a window and prints the log.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "actions/launcher_update.h"
#include "actions/startup_actions.h"
#include "apps/cli_run.h"
#include "core/app_state.h"
#include "core/platform.h"
#include "core/program_arguments.h"
#include "core/single_instance.h"
#include "ui/window.h"

using namespace varonel;

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();  // before any thread: the pass streams large files block by block
    StartupOptions options;
    options.arguments = programArguments(argc, argv);
    // Answered before the single-instance lock, so a packaged copy can be
    // checked while a launcher runs.
    for (size_t i = 1; i < options.arguments.size(); ++i)
        if (options.arguments[i] == "--help" || options.arguments[i] == "-h") {
            std::printf(
                "usage: varonel-launcher [--host host[:port]] [--xplane DIR]\n"
                "  opens the launcher's window\n"
                "  --host host[:port]  the map server (port 443 speaks TLS)\n"
                "  --xplane DIR        the X-Plane 12 folder, for this run only\n");
            return 0;
        }
    // --xplane DIR serves the demo and tests; it is used for this run only.
    for (size_t i = 1; i + 1 < options.arguments.size(); ++i)
        if (options.arguments[i] == "--xplane") options.xplaneFolder = options.arguments[i + 1];

    if (!takeSingleInstance()) {
        if (!showMessageWindow(ALREADY_RUNNING_TEXT)) std::printf("%s\n", ALREADY_RUNNING_TEXT);
        return 0;
    }
    clearOldLauncherBuilds();
    std::vector<std::string> seen;
    if (!prepareLauncher(options).ok) {
        drainLog(seen);
        return 1;
    }
    const WindowOpen window = openWindow();
    if (window == WindowOpen::NO_GRAPHICS) return 1;
    if (window == WindowOpen::NO_DISPLAY) {
        runTaskToEnd([] { startStartupCheck(launcherUpdateStep()); }, seen);
        return 0;
    }
    startStartupCheck(launcherUpdateStep());
    runFrameLoop();
    // A task still running here changes no files (a close waits for one that
    // does): it ends with the process, before the shared state it uses is
    // torn down. Leaving without the destructors spares freeing the light
    // database piece by piece; the system takes it all back.
    std::fflush(stdout);
    std::_Exit(0);
}
