#pragma once
// Darkens the taxiway lights of one airport block that lie in a stop bar's
// box, along a lead-on line or along the taxi network, by editing its linear
// features: a node whose outgoing segment goes dark loses its light type, and
// a feature whose state changes part way is split there.
#include <string>
#include <string_view>
#include <vector>

#include "engine/feature_probe.h"
#include "engine/geometry_index.h"
#include "engine/light_runs.h"

namespace varonel {

// Bits of a segment's flags; a segment is cut when its final flags are not 0.
constexpr unsigned IN_BOX = 1;   // lies in bar boxes
constexpr unsigned ON_LINE = 2;  // lies along a lead-on or network line

// What cutting keeps between blocks, so a block costs no allocations once
// the buffers have grown.
struct CutScratch {
    GeometryIndex index;                   // of the block's airport
    FeatureProbe probe;
    std::vector<std::string_view> lines;   // of the block being cut
    std::vector<std::string_view> fields;  // of a row being rebuilt
    std::vector<unsigned> raw;             // per segment
    std::vector<unsigned> flags;           // per segment, final
};

// Cuts an airport block given as text, each line followed by "\n". When any
// feature was cut, `out` becomes the edited block (same form) and the result
// is true; otherwise `out` is left empty. `exclusions` is set to the number of
// splits made. With `runs`, also appends the runs the cut darkens (as
// collectRuns finds them), sharing its point tests.
bool cutBlockText(std::string_view block, const GeometryIndex& index, std::string& out, int& exclusions,
                  std::vector<LightRun>* runs, CutScratch& scratch);

// What the cut decides for one feature (its node rows): true when it darkens
// any segment, scratch.flags then holding each segment's final flags and
// scratch.probe the feature's point tests.
bool featureCutFlags(std::span<const std::string_view> rows, const GeometryIndex& index, CutScratch& scratch);

// The same on the block's lines (none holding a "\n"), edited in place.
bool cutAirportLines(std::vector<std::string>& blockLines, const GeometryIndex& index, int& exclusions,
                     std::vector<LightRun>* runs = nullptr);

}  // namespace varonel
