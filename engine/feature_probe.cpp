#include "engine/feature_probe.h"

#include <algorithm>
#include <cmath>

namespace varonel {

namespace {

// Code flags and light types of every row; false when a row is too short.
// The first fields are kept for the coordinates, which are read only if needed.
bool parseKinds(std::span<const std::string_view> rows, FeatureProbe& probe) {
    probe.nodes.resize(rows.size());
    probe.heads.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        scanNodeRow(rows[i], probe.nodes[i], probe.heads[i]);
        if (probe.heads[i].count < 3) return false;
    }
    return true;
}

void parsePositions(FeatureProbe& probe) {
    for (size_t i = 0; i < probe.nodes.size(); ++i) parseNodePosition(probe.heads[i].view(), probe.nodes[i]);
}

void densify(FeatureProbe& probe) {
    probe.points.clear();
    probe.pieceCodes.clear();
    probe.segmentStart.clear();
    const auto& nodes = probe.nodes;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        const size_t start = probe.points.size();
        probe.segmentStart.push_back(start);
        probe.points.push_back(nodes[i].position);
        sampleSegment(nodes[i], nodes[i + 1], SAMPLE_STEPS, probe.points);
        // The segment's last sample is the next node, which starts the next segment.
        probe.points.pop_back();
        probe.pieceCodes.insert(probe.pieceCodes.end(), probe.points.size() - start, probe.segmentCodes[i]);
    }
    probe.segmentStart.push_back(probe.points.size());
    probe.points.push_back(nodes.back().position);
}

// A rectangle that holds every point densify samples: the nodes, and for a
// curve the control points it is drawn towards (as sampleSegment works them
// out), widened far beyond the rounding of the curve's weighted sums.
LatLonRect sampledRegion(const std::vector<LineNode>& nodes) {
    LatLonRect rect{nodes[0].position.lat, nodes[0].position.lat, nodes[0].position.lon, nodes[0].position.lon, true};
    auto add = [&rect](double lat, double lon) {
        rect.minLat = std::min(rect.minLat, lat);
        rect.maxLat = std::max(rect.maxLat, lat);
        rect.minLon = std::min(rect.minLon, lon);
        rect.maxLon = std::max(rect.maxLon, lon);
    };
    for (const LineNode& node : nodes) {
        const LatLon& p = node.position;
        add(p.lat, p.lon);
        if (!node.bezier) continue;
        add(node.control.lat, node.control.lon);
        add(2 * p.lat - node.control.lat, 2 * p.lon - node.control.lon);
    }
    const double largest = std::max({std::fabs(rect.minLat), std::fabs(rect.maxLat), std::fabs(rect.minLon),
                                     std::fabs(rect.maxLon)});
    const double margin = 1e-9 * (1 + largest);
    return {rect.minLat - margin, rect.maxLat + margin, rect.minLon - margin, rect.maxLon + margin, true};
}

}  // namespace

bool probeFeature(std::span<const std::string_view> rows, const GeometryIndex& index, FeatureProbe& probe) {
    // Light types first: most features carry none the cut acts on, and their
    // coordinates need not be read at all.
    if (rows.size() < 2 || !parseKinds(rows, probe)) return false;
    segmentLightCodes(probe.nodes, probe.segmentCodes);
    if (std::none_of(probe.segmentCodes.begin(), probe.segmentCodes.end(), isTakenLight)) return false;
    parsePositions(probe);
    // Midpoints lie inside the region of the sampled points, so only lines
    // near it need testing; a feature near none is neither cut nor recorded,
    // and its curves need not be sampled.
    linesNear(index, sampledRegion(probe.nodes), probe.nearby);
    const NearbyLines& nearby = probe.nearby;
    if (nearby.bars.empty() && nearby.leads.empty() && nearby.networks.empty()) return false;
    densify(probe);

    const size_t pieces = probe.points.size() - 1;
    probe.box.assign(pieces, 0);
    probe.lead.assign(pieces, 0);
    probe.network.assign(pieces, 0);
    bool anyBox = false;
    bool anyLine = false;
    probe.weighBoxes = false;
    for (size_t j = 0; j < pieces; ++j) {
        ProbePoint m{midpoint(probe.points[j], probe.points[j + 1])};
        // Each test is a call to another file: none is made when nothing of its kind is near.
        probe.box[j] = !nearby.bars.empty() && inBarBoxAmong(index, nearby, m);
        anyBox = anyBox || probe.box[j];
        const int code = probe.pieceCodes[j];
        if (!isTakenLight(code)) continue;
        probe.lead[j] = !nearby.leads.empty() && nearLeadAmong(index, nearby, m);
        // Every reader asks "lead-on or network", so the network is only asked when the lead-on test says no.
        probe.network[j] = !probe.lead[j] && !nearby.networks.empty() && nearNetworkAmong(index, nearby, m);
        const bool onLine = probe.lead[j] || probe.network[j];
        anyLine = anyLine || onLine;
        probe.weighBoxes = probe.weighBoxes || (probe.box[j] && !onLine && (code == 101 || code == 105));
    }
    // No piece in a box or along a line: nothing is cut or recorded.
    if (!anyBox && !anyLine) return false;
    // Both the cut and the record weigh the pieces in boxes by length: worked out once for both.
    if (probe.weighBoxes) {
        probe.lengths.resize(pieces);
        for (size_t j = 0; j < pieces; ++j) probe.lengths[j] = pieceLength(probe.points[j], probe.points[j + 1]);
    }
    return true;
}

}  // namespace varonel
