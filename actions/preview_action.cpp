/*
 * Runs the Update & Suppress pass as an in-memory preview and hands its outcome to the window.
 * startPreview opens the window's preview and marks it not ready under stateMutex, then starts a
 * background task. The task first runs previewPass, which refreshes the server data, checks the
 * maps and matches the packs before running the pass. publishPreview then turns the result into
 * rows through previewRows, and the task may finally draw one airport.
 */
#include "actions/preview_action.h"

#include <mutex>

#include "actions/pack_matching.h"
#include "actions/picture_action.h"
#include "actions/server_refresh.h"
#include "actions/suppress_action.h"
#include "actions/task_start.h"
#include "core/app_state.h"
#include "net/server_state.h"
#include "packs/inventory.h"
#include "pass/suppression_pass.h"
#include "scenery/manifest.h"

namespace varonel {

PreviewState previewState;

// Each file outcome becomes one row. Airport outcomes are attached to a row only when their aptDat
// is exactly the file's, so an outcome whose file has no file outcome appears in no row.
std::vector<PreviewRow> previewRows(const PassResult& result) {
    std::vector<PreviewRow> rows;
    for (const PassFileOutcome& file : result.fileOutcomes) {
        PreviewRow row;
        row.aptDat = file.aptDat;
        row.pack = packNameOf(file.aptDat);
        // An apt.dat with no pack name is the global file.
        if (row.pack.empty()) row.pack = "Global Airports";
        row.airportsCut = file.airports;
        row.exclusions = file.exclusions;
        row.map = file.map;
        for (const PackOutcome& airport : result.outcomes) {
            if (airport.aptDat != file.aptDat) continue;
            row.lightsDarkened += airport.lightRuns;
            row.airports.push_back(airport);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

void publishPreview(const TaskResult& outcome, const PassResult& result) {
    // The rows are built before the lock is taken, so the lock covers only the assignments.
    std::vector<PreviewRow> rows = previewRows(result);
    std::lock_guard<std::mutex> lock(stateMutex);
    // On an early return `result` is still the default PassResult from previewSuppress, so the
    // summary and rows describe an empty pass.
    previewState.ready = outcome.ok;
    previewState.message = outcome.message;
    previewState.summary = passTotalsLine(result);
    previewState.rows = std::move(rows);
}

TaskResult previewPass(const Installation& installation, PassResult& result) {
    allowCancel(true);
    const ServerEndpoint server = currentServer();
    LOG("Fetching the published maps from " + server.host + "...");
    refreshServerData();
    const TaskResult maps = mapsLoaded();
    if (!maps.ok) return maps;
    // Cancellation is checked once, after the slow refresh and before matching and the pass.
    if (appState.cancelRequested) return {false, PREVIEW_CANCELLED_TEXT};

    if (Manifest::read(installation.pluginFolder).status().suppressed) LOG(SUPPRESSED_NOW_LINE);
    // Read in place without the lock, as Update & Suppress does: only the
    // refresh writes it, on this same background thread.
    const GeometryDb& database = serverState.db;
    publishProgress({"matching", 0, 0, 0, 0});
    const std::vector<PackAirport> packs = matchPacksTask(installation, database.airports);
    // Passing this object is what separates the call from Update & Suppress's, which passes no
    // sixth argument.
    const PassPreview preview;
    result = runSuppressionPass(installation, database, packs, {true, server},
                                {LOG, publishProgress, &appState.cancelRequested}, &preview);
    if (!result.ok) {
        LOG("!! " + result.message);
        return {false, result.message};
    }
    logPassSummary(result);
    LOG(PREVIEW_DONE_LINE);
    return {};
}

}  // namespace

TaskResult previewSuppress(const Installation& installation) {
    PassResult result;
    // publishPreview runs on every outcome, so the window always leaves its running state.
    const TaskResult outcome = previewPass(installation, result);
    publishPreview(outcome, result);
    return outcome;
}

void startPreview(const std::string& airport) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // If a task is busy, the window is left as it is, because the press is dropped anyway.
        if (appState.taskBusy) return;
        previewState.open = true;
        previewState.ready = false;
        previewState.message.clear();
    }
    startTask(PREVIEW_LABEL, [airport](const Installation& installation) {
        const TaskResult outcome = previewSuppress(installation);
        // The picture is drawn only after a successful preview with an airport named, and its
        // outcome then becomes the task's.
        if (!outcome.ok || airport.empty()) return outcome;
        return drawPicture(installation, airport, {});
    });
}

}  // namespace varonel
