#pragma once
// The runs of lights a cut darkens, so the plugin can light them again.
#include <string>
#include <vector>

#include "engine/apt_dat.h"
#include "engine/feature_probe.h"
#include "engine/geometry_index.h"

namespace varonel {

struct LightRun {
    int lightCode = 0;  // 101, 103, 104 or 105
    std::vector<LatLon> points;  // at least two, in the order of the feature
    bool networkOnly = false;    // dark only because of the taxi network
};

// Appends the runs of one probed feature.
void collectFeatureRuns(const FeatureProbe& probe, std::vector<LightRun>& runs);

// Appends the runs of every linear feature of an airport block, read from the
// lines as they are before the cut.
void collectRuns(const std::vector<std::string>& blockLines, const GeometryIndex& index,
                 std::vector<LightRun>& runs);

}  // namespace varonel
