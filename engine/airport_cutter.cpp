/*
 * Cuts the lights of airport blocks that a file claims. cutAirport looks the identifier up in the
 * context's table, records the claim, cuts through cutClaimedBlock, and adds that call's runs and
 * exclusion count to the context. cutClaimedBlock and cutClaimedText touch no shared state: each
 * builds a geometry index and then cuts lines or text.
 */
#include "engine/airport_cutter.h"

#include "engine/light_cut.h"

namespace varonel {

bool cutAirport(const std::string& identifier, std::vector<std::string>& blockLines, CutContext& context) {
    // Without a table no airport is claimed, so every block passes unchanged.
    if (!context.fileAirports) return false;
    auto found = context.fileAirports->find(identifier);
    if (found == context.fileAirports->end()) return false;
    // Claimed even when nothing is taken: this file gives the airport up.
    context.claimed.push_back(identifier);
    std::vector<LightRun> runs;
    int exclusions = 0;
    const bool changed = cutClaimedBlock(found->second, blockLines, exclusions, context.takenRuns ? &runs : nullptr);
    // An airport with no darkened runs gets no entry in the record.
    if (!runs.empty()) (*context.takenRuns)[identifier] = std::move(runs);
    context.exclusions += exclusions;
    return changed;
}

namespace {

bool hasLines(const AirportGeometry& geometry) {
    return !geometry.bars.empty() || !geometry.networkLines.empty() || !geometry.leadLines.empty();
}

}  // namespace

bool cutClaimedBlock(const AirportGeometry& geometry, std::vector<std::string>& blockLines, int& exclusions,
                     std::vector<LightRun>* runs) {
    exclusions = 0;
    // With no bars, network or lead-on lines there is nothing to test lights against, so
    // exclusions stays 0 and the lines are untouched.
    if (!hasLines(geometry)) return false;
    const GeometryIndex index = buildGeometryIndex(geometry);
    // The runs are read from the lines as they are before the cut.
    return cutAirportLines(blockLines, index, exclusions, runs);
}

bool cutClaimedText(const AirportGeometry& geometry, std::string_view block, std::string& out, int& exclusions,
                    std::vector<LightRun>* runs, CutScratch& scratch) {
    exclusions = 0;
    out.clear();
    if (!hasLines(geometry)) return false;
    buildGeometryIndex(geometry, scratch.index);
    return cutBlockText(block, scratch.index, out, exclusions, runs, scratch);
}

}  // namespace varonel
