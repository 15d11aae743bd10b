/*
 * Runs the two scenery tasks against the folders that taskPlaces gives. restoreOriginals hands
 * every cut file to restoreAll and turns its tried and failed counts into one closing log line.
 * forgetOutdatedCopies asks outdatedCopies for the packs updated since their cut and drops what
 * the launcher kept for each of them.
 */
#include "scenery/scenery_tasks.h"

#include <string>

#include "core/app_state.h"
#include "core/platform.h"
#include "core/sim_process.h"
#include "packs/inventory.h"
#include "scenery/backups.h"
#include "scenery/cut_mark.h"
#include "scenery/manifest.h"
#include "scenery/restore.h"

void restoreOriginals() {
    TaskPlaces places = taskPlaces();
    // Nothing is restored while X-Plane is running: the task only logs the refusal and returns.
    if (isXPlaneRunning(places.root)) {
        LOG("!! X-Plane is running. Close it first.");
        return;
    }
    LOG("Restoring the original scenery...");
    int failures = 0;
    // restoreAll returns how many files it tried and adds those it could not put back to
    // `failures`, so zero tried and nonzero failures lead to different final lines.
    int tried = restoreAll(places.pluginFolder, LOG, places.root, &failures);
    if (tried == 0)
        LOG("   (nothing was suppressed)");
    else if (failures != 0)
        LOG("!! " + std::to_string(failures) +
            " file(s) could NOT be put back - see the lines above. The scenery is NOT fully restored.");
    else
        LOG("Original scenery files have been restored.");
}

void forgetOutdatedCopies() {
    TaskPlaces places = taskPlaces();
    std::vector<std::string> outdated = outdatedCopies(places.root, places.pluginFolder);
    for (const std::string& path : outdated) {
        // The backup, the cut mark and the manifest rows of the path go together; the apt.dat
        // itself is left as the pack's installer wrote it.
        removeFile(backupPathOf(path));
        removeCutMark(path);
        dropRows(places.pluginFolder, path);
        LOG("   forgot    " + path + ".varonel-orig - the pack was updated since we suppressed it");
    }
    LOG("Removed " + std::to_string(outdated.size()) + " outdated copy/copies. Your scenery was not touched.");
}
