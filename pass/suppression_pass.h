#pragma once
// The pass over every apt.dat X-Plane loads: decides which file gives up
// which airport with which geometry, cuts the files, records them, checks
// the result and writes the record of darkened lights for the plugin.
#include <atomic>
#include <string>
#include <vector>

#include "core/shared_types.h"
#include "engine/geometry_db.h"
#include "packs/pack_airport.h"

struct PassResult {
    bool ok = false;
    int airports = 0;       // airports claimed over all files (also those with nothing to take)
    int files = 0;          // files rewritten and recorded
    int exclusions = 0;     // feature splits over all files
    int ownMapPacks = 0;    // pack files in which an airport got the pack's own map
    int unclaimed = 0;      // database airports no file gave up
    int lightRuns = 0;      // runs recorded for the plugin
    int notSuppressed = 0;  // airports left alone because their pack was not ready
    std::string message;    // why the pass failed
    // Per file and airport, in file order: what was darkened and what was
    // left alone, and why.
    std::vector<PackOutcome> outcomes;
};

// The message of a pass stopped by Cancel.
inline constexpr const char* PASS_CANCELLED_TEXT = "cancelled - the originals were put back";

// On failure everything the pass (and whatever the manifest names) did is
// put back before it returns. An empty server host uses no taxi network; the
// network requests of the pass share PASS_NETWORK_LIMIT_MS. `progress` hears
// "cutting" with file i of N and the bytes read of it, then "checking".
// `cancel` (may be null), once set, stops the pass at its next safe point
// (between batches of files, between network requests, before the check at
// the end) and rolls it back as any failure does.
PassResult runSuppressionPass(const std::string& root, const std::string& pluginFolder, const GeometryDb& database,
                              const LogSink& log, bool restoreOnQuit, const ServerEndpoint& server,
                              const std::vector<PackAirport>& packs, const ProgressSink& progress = {},
                              const std::atomic<bool>* cancel = nullptr);
