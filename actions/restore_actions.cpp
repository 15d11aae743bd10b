/*
 * Undoes Varonel's scenery changes in two ways, each run inside whileFolderLocked and started
 * through startTask. Restoring refuses while X-Plane runs, puts every cut file back with
 * restoreAll, and ends the pass journal only when no file failed. Forgetting removes the backup,
 * the cut mark and the manifest row of each outdated copy, leaving the apt.dat files untouched.
 */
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

namespace varonel {

namespace {

TaskResult restoreOriginalsLocked(const Installation& installation) {
    if (isXPlaneRunning(installation.xplaneRoot)) {
        LOG(std::string("!! ") + XPLANE_RUNNING_TEXT);
        return {false, XPLANE_RUNNING_TEXT};
    }
    LOG("Restoring the original scenery...");
    const RestoreReport report = restoreAll(installation, {LOG, publishProgress, {}});
    // Nothing was tried, yet the journal is still ended, so a journal left by an unfinished pass
    // does not outlive a restore with nothing to do.
    if (report.tried == 0) {
        endPassJournal(installation.pluginFolder);
        LOG("   (nothing was suppressed)");
        return {};
    }
    // With any failure the journal is kept, so the unfinished pass stays recorded; for example, 2
    // failures give "2 file(s) could NOT be put back".
    if (report.failures != 0) {
        TaskResult result{false, std::to_string(report.failures) +
                                     " file(s) could NOT be put back - see the lines above. The scenery is NOT fully "
                                     "restored."};
        LOG("!! " + result.message);
        return result;
    }
    endPassJournal(installation.pluginFolder);
    LOG("Original scenery files have been restored.");
    return {};
}

TaskResult forgetOutdatedCopiesLocked(const Installation& installation) {
    std::vector<std::string> outdated = outdatedCopies(installation, LOG);
    for (const std::string& path : outdated) {
        removeFile(backupPathOf(path));
        removeCutMark(path);
        // The manifest is read again for every path and saved only when drop changed it, so each
        // removal is stored before the next path is handled.
        Manifest manifest = Manifest::read(installation.pluginFolder);
        if (manifest.drop({path})) manifest.save();
        LOG("   forgot    " + path + ".varonel-orig - the pack was updated since we suppressed it");
    }
    // The task reports success whatever the count, including 0.
    LOG("Removed " + std::to_string(outdated.size()) + " outdated copy/copies. Your scenery was not touched.");
    return {};
}

}  // namespace

TaskResult restoreOriginals(const Installation& installation) {
    return whileFolderLocked(installation, [&] { return restoreOriginalsLocked(installation); });
}

TaskResult forgetOutdatedCopies(const Installation& installation) {
    return whileFolderLocked(installation, [&] { return forgetOutdatedCopiesLocked(installation); });
}

void startRestoreOriginals() { startTask(RESTORE_LABEL, restoreOriginals); }

void startForgetOutdatedCopies() { startTask(FORGET_COPIES_LABEL, forgetOutdatedCopies); }

}  // namespace varonel
