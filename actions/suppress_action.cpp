#include "actions/suppress_action.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "actions/folder_lock.h"
#include "actions/pack_matching.h"
#include "actions/restore_actions.h"
#include "actions/server_refresh.h"
#include "actions/task_start.h"
#include "core/app_state.h"
#include "core/sim_process.h"
#include "net/server_state.h"
#include "packs/pack_state.h"
#include "pass/pass_journal.h"
#include "pass/suppression_pass.h"
#include "scenery/backups.h"
#include "scenery/manifest.h"
#include "scenery/restore.h"

namespace varonel {

std::string passTotalsLine(const PassResult& result) {
    return "Suppressed " + std::to_string(result.airports) + " airport(s) across " + std::to_string(result.files) +
           " file(s), " + std::to_string(result.exclusions) + " exclusion(s).";
}

void logPassSummary(const PassResult& result) {
    LOG(passTotalsLine(result));
    if (result.ownMapPacks != 0)
        LOG("   " + std::to_string(result.ownMapPacks) + " add-on pack(s) from their own published map.");
    if (result.notSuppressed != 0)
        LOG("   " + std::to_string(result.notSuppressed) + " airport(s) not suppressed - reasons above.");
    if (result.lightRuns != 0)
        LOG("   " + std::to_string(result.lightRuns) +
            " light run(s) recorded to put back while nobody is controlling.");
}

namespace {

void logSummary(const PassResult& result, int pickCount) {
    logPassSummary(result);
    LOG(SUPPRESSED_LINE);
    if (pickCount != 0)
        LOG(std::to_string(pickCount) + " scenery pack(s) need a map picked - the list is above the buttons.");
}

void publishStep(const char* step) {
    TaskProgress progress;
    progress.step = step;
    publishProgress(progress);
}

TaskResult updateAndSuppressLocked(const Installation& installation, const LauncherUpdateCheck& launcherUpdate) {
    if (isXPlaneRunning(installation.xplaneRoot)) {
        LOG(std::string("!! ") + XPLANE_RUNNING_TEXT);
        return {false, XPLANE_RUNNING_TEXT};
    }
    allowCancel(true);
    // The trash of the last restore may hold files the system takes tens of
    // ms to free, which pass while the maps download. Joined before anything
    // else touches the plugin folder. The earlier cuts stay for the pass.
    std::jthread trashSweep;
    try {
        trashSweep =
            std::jthread([installation] { emptyTrash(installation.pluginFolder, earlierCutsOf(installation)); });
    } catch (const std::system_error&) {
        // The restore below empties it instead.
    }
    publishStep("fetching");
    const ServerEndpoint server = currentServer();
    LOG("Fetching the published maps from " + server.host + "...");
    refreshServerData(launcherUpdate);
    if (trashSweep.joinable()) trashSweep.join();
    // The first safe point: the previous pass is still in place.
    if (appState.cancelRequested) {
        LOG(std::string("!! ") + CANCELLED_NOTHING_CHANGED_TEXT);
        return {false, CANCELLED_NOTHING_CHANGED_TEXT};
    }

    const TaskResult maps = mapsLoaded();
    bool restoreOnQuit;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        restoreOnQuit = appState.restoreOnQuit;
    }
    if (!maps.ok) {
        // The maps come first: without them the scenery stays as it is, a
        // previous pass included.
        if (Manifest::read(installation.pluginFolder).status().suppressed)
            LOG("Your scenery is left exactly as it is - nothing was touched.");
        else
            LOG("Nothing was changed - start X-Plane normally.");
        return maps;
    }

    // Read in place without the lock: only the refresh writes it, and the
    // refresh runs on this same background thread (see net/server_state.h).
    // A copy of thousands of airports' geometry cost tens of ms.
    const GeometryDb& database = serverState.db;

    // From here files change: a pass stopped dead is recognised by its
    // journal at the next start.
    if (!beginPassJournal(installation.pluginFolder)) {
        const std::string message =
            "could not write " + passJournalPath(installation.pluginFolder) + " - nothing was changed";
        LOG("!! " + message);
        return {false, message};
    }

    // Every cut starts from the untouched files.
    publishStep("restoring");
    LOG("Restoring any previous pass...");
    restoreAll(installation, {LOG, publishProgress, {}});

    publishStep("matching");
    std::vector<PackAirport> packs = matchPacksTask(installation, database.airports);
    int pickCount = 0;
    for (const PackAirport& record : packs)
        if (record.matchStatus == MatchStatus::NEEDS_PICK && !record.doNotSuppress) ++pickCount;

    PassResult result = runSuppressionPass(installation, database, packs, {restoreOnQuit, server},
                                           {LOG, publishProgress, &appState.cancelRequested});
    // Earlier cuts the pass did not put back in place go. After a failed
    // pass the trash holds the cuts its rollback just took back: they stay
    // for the next attempt, which finds the same cuts unless something changed.
    emptyTrash(installation.pluginFolder, result.ok ? std::vector<std::string>() : earlierCutsOf(installation));
    // A rollback that could not put everything back leaves the journal: the
    // pass did not finish, and Restore originals is what the files need.
    if (result.ok || !Manifest::read(installation.pluginFolder).status().suppressed)
        endPassJournal(installation.pluginFolder);
    {
        // A failed pass put everything back: no row may say it darkened anything.
        std::lock_guard<std::mutex> lock(stateMutex);
        packState.lastOutcomes.clear();
        if (result.ok)
            for (PackOutcome& outcome : result.outcomes)
                packState.lastOutcomes[packOutcomeKey(outcome.aptDat, outcome.airport)] = std::move(outcome);
    }
    if (!result.ok) {
        LOG("!! " + result.message);
        return {false, result.message};
    }
    logSummary(result, pickCount);
    return {};
}

}  // namespace

TaskResult updateAndSuppress(const Installation& installation, const LauncherUpdateCheck& launcherUpdate) {
    return whileFolderLocked(installation, [&] { return updateAndSuppressLocked(installation, launcherUpdate); });
}

void startUpdateAndSuppress(const LauncherUpdateCheck& launcherUpdate) {
    startTask(SUPPRESS_LABEL, [launcherUpdate](const Installation& installation) {
        return updateAndSuppress(installation, launcherUpdate);
    });
}

}  // namespace varonel
