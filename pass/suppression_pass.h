#pragma once
// The pass over every apt.dat X-Plane loads: decides which file gives up
// which airport with which geometry, cuts the files, records them, checks
// the result and writes the record of darkened lights for the plugin.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/shared_types.h"
#include "engine/geometry_db.h"
#include "packs/pack_airport.h"

namespace varonel {

// What the pass did with one file it cut or left alone.
struct PassFileOutcome {
    std::string aptDat;
    int airports = 0;    // claimed in it
    int exclusions = 0;  // feature splits made in it
    std::string map;     // "base map" or the publishers' maps ("Aerosoft's map"); empty for the global file
};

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
    std::vector<PassFileOutcome> fileOutcomes;  // in file order
};

// What the pass writes into the manifest rows, and where it fetches the taxi
// networks (an empty host uses none).
struct PassOptions {
    bool restoreOnQuit = true;
    ServerEndpoint server;
};

// How the pass tells the task running it what it does, and how it is stopped.
struct PassHooks {
    LogSink log;  // empty: no lines
    // Hears "cutting" with file i of N and the bytes read of it, then "checking".
    ProgressSink progress;
    // Once set, stops the pass at its next safe point (between batches of
    // files, between network requests, before the check at the end), and it
    // rolls back as any failure does. May be null.
    const std::atomic<bool>* cancel = nullptr;
};

// A pass run as a preview: the same matching, claims and cuts, made in memory
// from the originals, writing nothing (no backup, mark, manifest row, record
// or folder). Its result and log say what a pass would make of the originals.
struct PassPreview {
    // Hears the geometry each file's plan gives each airport it may claim,
    // its taxi network included (a picture of the airport draws from it).
    // May be empty.
    std::function<void(const std::string& aptDat, const std::string& airport, const AirportGeometry& geometry)> planned;
};

// The message of a pass stopped by Cancel.
inline constexpr const char* PASS_CANCELLED_TEXT = "cancelled - the originals were put back";
// The same for a preview, which had nothing to put back.
inline constexpr const char* PREVIEW_CANCELLED_TEXT = "cancelled - nothing was written";

// On failure everything the pass (and whatever the manifest names) did is
// put back before it returns (a preview has nothing to put back). The
// network requests of the pass share PASS_NETWORK_LIMIT_MS. With `preview`
// the pass runs as one.
PassResult runSuppressionPass(const Installation& installation, const GeometryDb& database,
                              const std::vector<PackAirport>& packs, const PassOptions& options,
                              const PassHooks& hooks = {}, const PassPreview* preview = nullptr);

}  // namespace varonel
