#include "actions/restore_actions.h"

#include <string>

#include "actions/folder_lock.h"
#include "actions/task_start.h"
#include "core/app_state.h"
#include "core/platform.h"
#include "core/sim_process.h"
#include "packs/inventory.h"
#include "pass/pass_journal.h"
#include "scenery/backups.h"
#include "scenery/cut_mark.h"
#include "scenery/manifest.h"
#include "scenery/restore.h"

namespace {

TaskResult restoreOriginalsLocked(const TaskPlaces& places) {
    if (isXPlaneRunning(places.root)) {
        LOG(std::string("!! ") + XPLANE_RUNNING_TEXT);
        return {false, XPLANE_RUNNING_TEXT};
    }
    LOG("Restoring the original scenery...");
    int failures = 0;
    int tried = restoreAll(places.pluginFolder, LOG, places.root, &failures, publishProgress);
    if (tried == 0) {
        endPassJournal(places.pluginFolder);
        LOG("   (nothing was suppressed)");
        return {};
    }
    if (failures != 0) {
        TaskResult result{false, std::to_string(failures) +
                                     " file(s) could NOT be put back - see the lines above. The scenery is NOT fully "
                                     "restored."};
        LOG("!! " + result.message);
        return result;
    }
    endPassJournal(places.pluginFolder);
    LOG("Original scenery files have been restored.");
    return {};
}

TaskResult forgetOutdatedCopiesLocked(const TaskPlaces& places) {
    std::vector<std::string> outdated = outdatedCopies(places.root, places.pluginFolder, LOG);
    for (const std::string& path : outdated) {
        removeFile(backupPathOf(path));
        removeCutMark(path);
        dropRows(places.pluginFolder, path);
        LOG("   forgot    " + path + ".varonel-orig - the pack was updated since we suppressed it");
    }
    LOG("Removed " + std::to_string(outdated.size()) + " outdated copy/copies. Your scenery was not touched.");
    return {};
}

}  // namespace

TaskResult restoreOriginals() {
    const TaskPlaces places = taskPlaces();
    return whileFolderLocked(places, [&] { return restoreOriginalsLocked(places); });
}

TaskResult forgetOutdatedCopies() {
    const TaskPlaces places = taskPlaces();
    return whileFolderLocked(places, [&] { return forgetOutdatedCopiesLocked(places); });
}

void startRestoreOriginals() { startTask(RESTORE_LABEL, restoreOriginals); }

void startForgetOutdatedCopies() { startTask(FORGET_COPIES_LABEL, forgetOutdatedCopies); }
