#include "engine/airport_cutter.h"

#include "engine/light_cut.h"

bool cutAirport(const std::string& identifier, std::vector<std::string>& blockLines, CutContext& context) {
    if (!context.fileAirports) return false;
    auto found = context.fileAirports->find(identifier);
    if (found == context.fileAirports->end()) return false;
    // Claimed even when nothing is taken: this file gives the airport up.
    context.claimed.push_back(identifier);
    std::vector<LightRun> runs;
    int exclusions = 0;
    const bool changed = cutClaimedBlock(found->second, blockLines, exclusions, context.takenRuns ? &runs : nullptr);
    if (!runs.empty()) (*context.takenRuns)[identifier] = std::move(runs);
    context.exclusions += exclusions;
    return changed;
}

bool cutClaimedBlock(const AirportGeometry& geometry, std::vector<std::string>& blockLines, int& exclusions,
                     std::vector<LightRun>* runs) {
    exclusions = 0;
    if (geometry.bars.empty() && geometry.networkLines.empty() && geometry.leadLines.empty()) return false;
    const GeometryIndex index = buildGeometryIndex(geometry);
    // The runs are read from the lines as they are before the cut.
    return cutAirportLines(blockLines, index, exclusions, runs);
}
