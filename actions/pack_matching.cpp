/*
 * Matches installed scenery packs against the server's airports and publishes the records in
 * packState. matchingEntry is the task body: it checks that the maps loaded, copies the airports
 * and calls matchPacksTask. matchPacksTask flags matchingPacks while it runs, logs a count and
 * replaces the list under the lock.
 */
#include "actions/pack_matching.h"

#include <mutex>

#include "actions/task_start.h"
#include "core/app_state.h"
#include "net/server_state.h"
#include "packs/match_rules.h"
#include "packs/pack_state.h"

namespace varonel {

std::vector<PackAirport> matchPacksTask(const Installation& installation, const DatabaseAirports& airports) {
    ServerEndpoint server;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // Set before the long matching starts and cleared together with the result below, so
        // readers of packState can tell a match is under way.
        packState.matchingPacks = true;
        server = appState.server;
    }
    LOG("Matching your scenery packs...");
    MatchResult result = matchPacks(installation, airports, server, LOG);
    if (!result.packs.empty()) {
        size_t matched = 0;
        for (const PackAirport& record : result.packs)
            if (isSettled(record.matchStatus) && !record.doNotSuppress) ++matched;
        LOG("   " + std::to_string(matched) + " of " + std::to_string(result.packs.size()) +
            " pack airport(s) matched to a map.");
    }
    std::lock_guard<std::mutex> lock(stateMutex);
    // Touched marks are indexes into the old list, so they are dropped with it, and the new list
    // is shown in full.
    packState.touchedPacks.clear();
    packState.showAllPacks = true;
    packState.packs = result.packs;
    packState.matchNote = std::move(result.note);
    packState.matchingPacks = false;
    // packs was copied into packState above, so moving it out here leaves the stored list intact.
    return std::move(result.packs);
}

TaskResult matchingEntry(const Installation& installation) {
    bool loaded;
    DatabaseAirports airports;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        loaded = serverState.dbLoaded;
    }
    // Without an X-Plane folder there is nothing to match, and this returns success.
    if (installation.xplaneRoot.empty()) return {};
    if (!loaded) {
        LOG(std::string("!! ") + NO_MAPS_TEXT);
        return {false, NO_MAPS_TEXT};
    }
    // Copied without the lock: only the refresh writes the database, and it
    // runs on this same background thread (see net/server_state.h).
    airports = serverState.db.airports;
    matchPacksTask(installation, airports);
    return {};
}

void startMatching() { startTask(MATCHING_LABEL, matchingEntry); }

}  // namespace varonel
