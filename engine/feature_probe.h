#pragma once
// The point tests of one linear feature, made once and read by both the cut
// and the run record: the feature as a dense polyline (every segment sampled,
// curves in eight pieces) and, for each piece's midpoint, whether it lies in
// a bar box, near a lead-on line, near a network line.
#include <span>
#include <string>
#include <vector>

#include "engine/apt_dat.h"
#include "engine/geometry_index.h"

namespace varonel {

struct FeatureProbe {
    std::vector<LineNode> nodes;
    std::vector<int> segmentCodes;     // light code of each segment
    std::vector<LatLon> points;        // the dense polyline, ending at the last node
    std::vector<size_t> segmentStart;  // segment i covers pieces segmentStart[i] .. segmentStart[i + 1] - 1
    std::vector<int> pieceCodes;       // piece j carries the code of its segment
    std::vector<char> box;      // every piece
    std::vector<char> lead;     // pieces with a light type the cut acts on only
    std::vector<char> network;  // likewise, and only asked where the lead-on test said no
    // Some centreline piece (101, 105) lies in a box but along no line: only
    // then does it matter whether the feature lies mostly in boxes.
    bool weighBoxes = false;
    std::vector<double> lengths;  // of every piece in metres, only when weighBoxes: only then are they read

    size_t pieces() const { return points.size() - 1; }
    // Length of piece j in metres (when weighBoxes).
    double pieceLength(size_t j) const { return lengths[j]; }

    // Scratch kept between features.
    std::vector<NodeRowHead> heads;  // the first fields of each row, for its coordinates
    NearbyLines nearby;
};

// Parses and tests one feature's node rows. False (nothing to cut or record)
// when it has fewer than two rows, a row of fewer than three fields, no
// segment with a light type the cut acts on, or no piece in a bar box or
// along a line.
bool probeFeature(std::span<const std::string_view> rows, const GeometryIndex& index, FeatureProbe& probe);

}  // namespace varonel
