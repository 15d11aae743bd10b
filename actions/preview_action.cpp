#include "actions/preview_action.h"

#include <mutex>

#include "actions/pack_matching.h"
#include "actions/server_refresh.h"
#include "actions/suppress_action.h"
#include "actions/task_start.h"
#include "core/app_state.h"
#include "net/server_state.h"
#include "pass/suppression_pass.h"
#include "scenery/manifest.h"

namespace varonel {

TaskResult previewSuppress(const Installation& installation) {
    allowCancel(true);
    const ServerEndpoint server = currentServer();
    LOG("Fetching the published maps from " + server.host + "...");
    refreshServerData();
    bool loaded;
    std::string dbError;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        loaded = serverState.dbLoaded;
        dbError = serverState.dbError;
    }
    if (!loaded) return {false, dbError};
    if (appState.cancelRequested) return {false, PREVIEW_CANCELLED_TEXT};

    if (Manifest::read(installation.pluginFolder).status().suppressed) LOG(SUPPRESSED_NOW_LINE);
    // Read in place without the lock, as Update & Suppress does: only the
    // refresh writes it, on this same background thread.
    const GeometryDb& database = serverState.db;
    publishProgress({"matching", 0, 0, 0, 0});
    const std::vector<PackAirport> packs = matchPacksTask(installation, database.airports);
    const PassPreview preview;
    const PassResult result = runSuppressionPass(installation, database, packs, {true, server},
                                                 {LOG, publishProgress, &appState.cancelRequested}, &preview);
    if (!result.ok) {
        LOG("!! " + result.message);
        return {false, result.message};
    }
    logPassSummary(result);
    LOG(PREVIEW_DONE_LINE);
    return {};
}

void startPreview() { startTask(PREVIEW_LABEL, previewSuppress); }

}  // namespace varonel
