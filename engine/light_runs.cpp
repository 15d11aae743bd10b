#include "engine/light_runs.h"

#include <cmath>

namespace {

bool samePoint(const LatLon& a, const LatLon& b) {
    return std::fabs(a.lat - b.lat) < 1e-9 && std::fabs(a.lon - b.lon) < 1e-9;
}

// The feature as one dense polyline; piece j runs from point j to j + 1 and
// carries code j.
struct DenseLine {
    std::vector<LatLon> points;
    std::vector<int> codes;
};

DenseLine densify(const std::vector<LineNode>& nodes, const std::vector<int>& segmentCodes) {
    DenseLine dense;
    std::vector<LatLon> sampled;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        sampled.clear();
        sampled.push_back(nodes[i].position);
        sampleSegment(nodes[i], nodes[i + 1], SAMPLE_STEPS, sampled);
        for (size_t k = 0; k + 1 < sampled.size(); ++k) {
            dense.points.push_back(sampled[k]);
            dense.codes.push_back(segmentCodes[i]);
        }
    }
    dense.points.push_back(nodes.back().position);
    dense.codes.push_back(segmentCodes.back());
    return dense;
}

// What the point tests say about one piece's midpoint.
struct PieceTest {
    bool qualifies = false;
    bool networkOnly = false;
};

void collectFeatureRuns(std::span<const std::string> rows, const GeometryIndex& index, std::vector<LightRun>& runs) {
    std::vector<LineNode> nodes;
    if (!parseFeatureNodes(rows, nodes)) return;
    const std::vector<int> segmentCodes = segmentLightCodes(nodes);
    bool anyTaken = false;
    for (int code : segmentCodes) anyTaken = anyTaken || isTakenLight(code);
    if (!anyTaken) return;

    const DenseLine dense = densify(nodes, segmentCodes);
    const size_t pieces = dense.points.size() - 1;
    std::vector<LatLon> mids(pieces);
    std::vector<char> boxed(pieces);
    double total = 0;
    double boxedLength = 0;
    for (size_t j = 0; j < pieces; ++j) {
        const LatLon& a = dense.points[j];
        const LatLon& b = dense.points[j + 1];
        mids[j] = midpoint(a, b);
        boxed[j] = inBarBox(index, mids[j]);
        const double length = pieceLength(a, b);
        total += length;
        if (boxed[j]) boxedLength += length;
    }
    const bool mostlyBoxed = total > 0 && total < 2 * boxedLength;

    std::vector<PieceTest> tests(pieces);
    for (size_t j = 0; j < pieces; ++j) {
        const int code = dense.codes[j];
        if (!isTakenLight(code)) continue;
        const bool lead = nearLeadLine(index, mids[j]);
        tests[j].networkOnly = !boxed[j] && !lead;
        if (code == 103 || code == 104)
            tests[j].qualifies = boxed[j];
        else
            tests[j].qualifies = lead || nearNetworkLine(index, mids[j]) || (mostlyBoxed && boxed[j]);
    }

    size_t j = 0;
    while (j < pieces) {
        const int code = dense.codes[j];
        if (!isTakenLight(code) || samePoint(dense.points[j], dense.points[j + 1]) || !tests[j].qualifies) {
            ++j;
            continue;
        }
        LightRun run{code, {dense.points[j]}, tests[j].networkOnly};
        while (j < pieces && dense.codes[j] == code && tests[j].qualifies &&
               tests[j].networkOnly == run.networkOnly) {
            if (!samePoint(dense.points[j + 1], run.points.back())) run.points.push_back(dense.points[j + 1]);
            ++j;
        }
        if (run.points.size() >= 2) runs.push_back(std::move(run));
    }
}

}  // namespace

void collectRuns(const std::vector<std::string>& blockLines, const GeometryIndex& index,
                 std::vector<LightRun>& runs) {
    forEachFeature(blockLines, [&](size_t header, size_t end) {
        if (end - header - 1 < 2) return;
        collectFeatureRuns(std::span<const std::string>(blockLines.data() + header + 1, end - header - 1), index,
                           runs);
    });
}
