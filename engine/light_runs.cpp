/*
 * Finds the runs of lights a cut darkens, either in one probed feature or in every linear feature
 * of a block. collectFeatureRuns first decides whether most of the feature's length lies in bar
 * boxes, when probe.weighBoxes asks for it. It then walks the pieces and starts a run at a
 * taken-light piece of non-zero length that qualifies. The run grows while the code, the
 * qualifying and the networkOnly state stay the same. pieceState applies, piece by piece, the
 * light-type rules that finalFlags applies per segment. collectRuns reuses one FeatureProbe for
 * every feature.
 */
#include "engine/light_runs.h"

#include <cmath>

namespace varonel {

namespace {

// Points within 1e-9 in both coordinates count as one, so zero-length pieces start no run and
// repeated points are not appended twice.
bool samePoint(const LatLon& a, const LatLon& b) {
    return std::fabs(a.lat - b.lat) < 1e-9 && std::fabs(a.lon - b.lon) < 1e-9;
}

// Whether piece j is dark in the record, and whether only the network makes it so.
struct PieceState {
    bool qualifies = false;
    bool networkOnly = false;
};

PieceState pieceState(const FeatureProbe& probe, size_t j, bool mostlyBoxed) {
    const int code = probe.pieceCodes[j];
    const bool box = probe.box[j];
    const bool lead = probe.lead[j];
    PieceState state;
    // Set for any piece outside boxes and lead-on lines, but only read once the piece qualifies.
    state.networkOnly = !box && !lead;
    if (code == 103 || code == 104)
        state.qualifies = box;
    else if (code == 101 || code == 105)
        state.qualifies = (lead | probe.network[j] | (mostlyBoxed & box)) != 0;
    return state;
}

}  // namespace

void collectFeatureRuns(const FeatureProbe& probe, std::vector<LightRun>& runs) {
    const size_t pieces = probe.pieces();
    bool mostlyBoxed = false;
    if (probe.weighBoxes) {
        double total = 0;
        double boxedLength = 0;
        for (size_t j = 0; j < pieces; ++j) {
            const double length = probe.pieceLength(j);
            total += length;
            if (probe.box[j]) boxedLength += length;
        }
        // With 100 m in all and 60 m boxed, 100 < 120 holds; with exactly 50 m boxed it does not.
        mostlyBoxed = total > 0 && total < 2 * boxedLength;
    }

    size_t j = 0;
    while (j < pieces) {
        const int code = probe.pieceCodes[j];
        const PieceState first = pieceState(probe, j, mostlyBoxed);
        // Most pieces do not qualify: that is asked first.
        if (!first.qualifies || !isTakenLight(code) || samePoint(probe.points[j], probe.points[j + 1])) {
            ++j;
            continue;
        }
        LightRun run{code, {probe.points[j]}, first.networkOnly};
        // The first piece always passes, so j advances at least once; the piece that breaks the
        // run is looked at again by the outer loop as a possible start.
        for (; j < pieces && probe.pieceCodes[j] == code; ++j) {
            const PieceState state = pieceState(probe, j, mostlyBoxed);
            if (!state.qualifies || state.networkOnly != run.networkOnly) break;
            if (!samePoint(probe.points[j + 1], run.points.back())) run.points.push_back(probe.points[j + 1]);
        }
        if (run.points.size() >= 2) runs.push_back(std::move(run));
    }
}

void collectRuns(const std::vector<std::string>& blockLines, const GeometryIndex& index,
                 std::vector<LightRun>& runs) {
    FeatureProbe probe;
    const std::vector<std::string_view> lines(blockLines.begin(), blockLines.end());
    forEachFeature(lines, [&](size_t header, size_t end) {
        // The feature's rows, without its header line.
        std::span<const std::string_view> rows(lines.data() + header + 1, end - header - 1);
        if (probeFeature(rows, index, probe)) collectFeatureRuns(probe, runs);
    });
}

}  // namespace varonel
