#pragma once
// The one entry through which a file rewrite hands an airport block to the
// engine: claim the airport, record what it darkens, cut its lights.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry_db.h"
#include "engine/light_runs.h"

namespace varonel {

// Airport identifier -> the geometry chosen for it in one file.
using FileAirports = std::map<std::string, AirportGeometry>;
// Airport identifier -> its darkened runs; the record is written in key order.
using TakenRuns = std::map<std::string, std::vector<LightRun>>;

struct CutContext {
    const FileAirports* fileAirports = nullptr;  // read-only here
    std::vector<std::string> claimed;            // identifiers found in the table, in block order
    TakenRuns* takenRuns = nullptr;              // may be null: nothing is recorded
    int exclusions = 0;                          // feature splits made in this file
};

// Edits the block (header line first) in place; true when its lines changed.
bool cutAirport(const std::string& identifier, std::vector<std::string>& blockLines, CutContext& context);

// The part of cutAirport that leaves the context alone, for cutting on other
// threads: cuts a claimed block with its airport's geometry, appends the runs
// it darkens (when `runs` is given) and sets `exclusions`; true when the lines changed.
bool cutClaimedBlock(const AirportGeometry& geometry, std::vector<std::string>& blockLines, int& exclusions,
                     std::vector<LightRun>* runs);

struct CutScratch;
// The same on the block's text (each line followed by "\n"); when the lines
// changed, `out` holds what the block became (see cutBlockText).
bool cutClaimedText(const AirportGeometry& geometry, std::string_view block, std::string& out, int& exclusions,
                    std::vector<LightRun>* runs, CutScratch& scratch);

}  // namespace varonel
