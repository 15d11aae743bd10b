/*
 * Copies the root, the load flag and the database airports under stateMutex, then matches outside
 * the lock, or logs instead when the published maps are not loaded.
 */
#include "core/app_state.h"
#include "net/server_state.h"
#include "packs/matching.h"

void matchingEntry() {
    std::string root;
    bool loaded;
    DatabaseAirports airports;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        root = appState.XPlaneRoot;
        loaded = serverState.dbLoaded;
        if (loaded && !root.empty()) airports = serverState.db.airports;
    }
    if (root.empty()) return;
    if (!loaded) {
        LOG("!! no published maps - scenery packs not matched. Press Update & Suppress to try again.");
        return;
    }
    matchPacksTask(airports);
}
