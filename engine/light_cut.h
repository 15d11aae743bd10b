#pragma once
// Darkens the taxiway lights of one airport block that lie in a stop bar's
// box, along a lead-on line or along the taxi network, by editing its linear
// features: a node whose outgoing segment goes dark loses its light type, and
// a feature whose state changes part way is split there.
#include <span>
#include <string>
#include <vector>

#include "engine/feature_probe.h"
#include "engine/geometry_index.h"
#include "engine/light_runs.h"

// Bits of a segment's flags; a segment is cut when its final flags are not 0.
constexpr unsigned IN_BOX = 1;   // lies in bar boxes
constexpr unsigned ON_LINE = 2;  // lies along a lead-on or network line

// One feature: its "120" header and node rows, already probed. When any
// segment is cut, appends the rewritten lines to `output`, adds its splits to
// `exclusions` and returns true; otherwise appends nothing and returns false
// (the lines stay as they are).
bool cutFeature(const std::string& header, std::span<const std::string> nodeRows, const FeatureProbe& probe,
                std::vector<std::string>& output, int& exclusions);

// Cuts every linear feature of an airport block in place. True when any
// feature was cut; `exclusions` is set to the number of splits made. With
// `runs`, also appends the runs the cut darkens (as collectRuns finds them),
// sharing its point tests.
bool cutAirportLines(std::vector<std::string>& blockLines, const GeometryIndex& index, int& exclusions,
                     std::vector<LightRun>* runs = nullptr);
