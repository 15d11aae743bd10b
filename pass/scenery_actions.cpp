/*
 * Runs Update & Suppress from start to end, and starts the scenery tasks through run under their
 * labels. The pass refreshes the published maps and copies the database and the restore-on-quit
 * flag under stateMutex. It then restores the previous pass, matches the packs again against the
 * copied database, runs a suppression pass and logs a summary.
 */
#include "pass/scenery_actions.h"

#include "core/app_state.h"
#include "core/sim_process.h"
#include "net/refresh.h"
#include "net/server_state.h"
#include "packs/matching.h"
#include "pass/suppression_pass.h"
#include "scenery/manifest.h"
#include "scenery/restore.h"
#include "scenery/scenery_tasks.h"

namespace {

void logSummary(const PassResult& result, int pickCount) {
    // The first line is always logged; the later count lines appear only when their count is
    // nonzero.
    LOG("Suppressed " + std::to_string(result.airports) + " airport(s) across " + std::to_string(result.files) +
        " file(s), " + std::to_string(result.exclusions) + " exclusion(s).");
    if (result.ownMapPacks != 0)
        LOG("   " + std::to_string(result.ownMapPacks) + " add-on pack(s) from their own published map.");
    if (result.notSuppressed != 0)
        LOG("   " + std::to_string(result.notSuppressed) + " airport(s) not suppressed - reasons above.");
    if (result.lightRuns != 0)
        LOG("   " + std::to_string(result.lightRuns) + " light run(s) recorded to put back while nobody is controlling.");
    LOG(SUPPRESSED_LINE);
    if (pickCount != 0)
        LOG(std::to_string(pickCount) + " scenery pack(s) need a map picked - the list is above the buttons.");
}

}  // namespace

bool updateAndSuppress() {
    const TaskPlaces places = taskPlaces();
    const std::string& root = places.root;
    const std::string& pluginFolder = places.pluginFolder;
    const ServerEndpoint& server = places.server;
    // Checked before any network request or file change, so a running simulator leaves everything
    // untouched.
    if (isXPlaneRunning(root)) {
        LOG("!! X-Plane is running. Close it first.");
        return false;
    }
    LOG("Fetching the published maps from " + server.host + "...");
    // The dbLoaded check below reads serverState after this call has returned.
    refreshFromServer();

    GeometryDb database;
    bool restoreOnQuit;
    {
        std::unique_lock<std::mutex> lock(stateMutex);
        if (!serverState.dbLoaded) {
            // The status file is read and the outcome logged without holding stateMutex.
            lock.unlock();
            // The maps come first: without them the scenery stays as it is,
            // a previous pass included.
            if (readSuppressionStatus(pluginFolder).suppressed)
                LOG("Your scenery is left exactly as it is - nothing was touched.");
            else
                LOG("Nothing was changed - start X-Plane normally.");
            return false;
        }
        // Assigned by value, so the pass works on one snapshot even if serverState.db is replaced
        // while it runs.
        database = serverState.db;
        restoreOnQuit = appState.restoreOnQuit;
    }

    // Every cut starts from the untouched files.
    LOG("Restoring any previous pass...");
    restoreAll(pluginFolder, LOG, root, nullptr);

    // Matches against the copied database, so the records and the pass agree on which airports
    // exist.
    std::vector<PackAirport> packs = matchPacksTask(database.airports);
    int pickCount = 0;
    // Dismissed records are not counted, since the pass leaves them alone whatever their status.
    for (const PackAirport& record : packs)
        if (record.matchStatus == MatchStatus::NEEDS_PICK && !record.doNotSuppress) ++pickCount;

    // On failure only the pass's message is logged, and no summary.
    PassResult result = runSuppressionPass(root, pluginFolder, database, LOG, restoreOnQuit, server, packs);
    if (!result.ok) {
        LOG("!! " + result.message);
        return false;
    }
    logSummary(result, pickCount);
    return true;
}

void startUpdateAndSuppress() {
    // The lambda drops the bool; the log already tells how the pass went.
    run(SUPPRESS_LABEL, [] { updateAndSuppress(); });
}

void startRestoreOriginals() { run(RESTORE_LABEL, restoreOriginals); }

void startForgetOutdatedCopies() { run(FORGET_COPIES_LABEL, forgetOutdatedCopies); }
