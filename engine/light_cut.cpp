#include "engine/light_cut.h"

namespace {

bool nearAnyLine(const GeometryIndex& index, const LatLon& point) {
    return nearLeadLine(index, point) || nearNetworkLine(index, point);
}

// Raw flags and length of the segment a -> b. A curve needs a strict majority
// of its sub-segments, so a curve that only grazes a bar or line stays lit.
unsigned rawFlags(const GeometryIndex& index, const LineNode& a, const LineNode& b, std::vector<LatLon>& points,
                  double& length) {
    points.clear();
    points.push_back(a.position);
    sampleSegment(a, b, SAMPLE_STEPS, points);
    length = 0;
    for (size_t j = 0; j + 1 < points.size(); ++j) length += pieceLength(points[j], points[j + 1]);
    unsigned flags = 0;
    if (points.size() == 2) {
        const LatLon m = midpoint(points[0], points[1]);
        if (inBarBox(index, m)) flags |= IN_BOX;
        if (nearAnyLine(index, m)) flags |= ON_LINE;
        return flags;
    }
    const int pieces = static_cast<int>(points.size()) - 1;
    int boxHits = 0;
    int anyHits = 0;
    for (int j = 0; j < pieces; ++j) {
        const LatLon m = midpoint(points[j], points[j + 1]);
        bool box = inBarBox(index, m);
        boxHits += box;
        anyHits += box || nearAnyLine(index, m);
    }
    if (pieces < 2 * boxHits) flags |= IN_BOX;
    if (pieces < 2 * anyHits) flags |= ON_LINE;
    return flags;
}

// Bar lights (103, 104) go dark only inside bar boxes; centreline lights
// (101, 105) along lines, and inside bar boxes only when most of the feature
// lies in them.
std::vector<unsigned> finalFlags(const GeometryIndex& index, const std::vector<LineNode>& nodes,
                                 const std::vector<int>& codes) {
    std::vector<unsigned> raw(codes.size());
    std::vector<LatLon> points;
    double total = 0;
    double boxLength = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        double length = 0;
        raw[i] = rawFlags(index, nodes[i], nodes[i + 1], points, length);
        total += length;
        if (raw[i] & IN_BOX) boxLength += length;
    }
    const bool mostlyBoxed = total > 0 && 2 * boxLength > total;
    std::vector<unsigned> flags(codes.size(), 0);
    for (size_t i = 0; i < codes.size(); ++i) {
        const unsigned r = raw[i];
        const int code = codes[i];
        if (code == 103 || code == 104) {
            if (r & IN_BOX) flags[i] = r;
        } else if (code == 101 || code == 105) {
            if ((r & ON_LINE) || (mostlyBoxed && (r & IN_BOX))) flags[i] = r;
        }
    }
    return flags;
}

bool isBezierCode(std::string_view code) { return code == "112" || code == "114" || code == "116"; }

std::string joinFields(const std::vector<std::string_view>& fields, size_t from, size_t to, std::string text) {
    for (size_t i = from; i < to && i < fields.size(); ++i) {
        text += ' ';
        text += fields[i];
    }
    return text;
}

// The row that ends the earlier piece where a feature is split: the node's coordinates only.
std::string endRow(const std::vector<std::string_view>& fields) {
    if (fields[0] == "112" || fields[0] == "114") return joinFields(fields, 1, 5, "116");
    return joinFields(fields, 1, 3, "115");
}

// Drops only the light fields the cut darkens; coordinates and painted line types stay.
std::string rebuiltRow(const std::vector<std::string_view>& fields, unsigned flag) {
    const size_t firstAttribute = isBezierCode(fields[0]) ? 5 : 3;
    std::string row(fields[0]);
    for (size_t i = 1; i < fields.size(); ++i) {
        std::string_view f = fields[i];
        if (i >= firstAttribute) {
            if (f == "101" || f == "105") continue;
            if ((flag & IN_BOX) && (f == "103" || f == "104")) continue;
        }
        row += ' ';
        row += f;
    }
    return row;
}

}  // namespace

bool cutFeature(const std::string& header, std::span<const std::string> nodeRows, const GeometryIndex& index,
                std::vector<std::string>& output, int& exclusions) {
    if (nodeRows.size() < 2) return false;
    std::vector<LineNode> nodes;
    if (!parseFeatureNodes(nodeRows, nodes)) return false;
    const std::vector<int> codes = segmentLightCodes(nodes);
    bool anyTaken = false;
    for (int code : codes) anyTaken = anyTaken || isTakenLight(code);
    // Nothing this cut acts on: the flags could only come out 0.
    if (!anyTaken) return false;
    const std::vector<unsigned> flags = finalFlags(index, nodes, codes);
    bool anyCut = false;
    for (unsigned flag : flags) anyCut = anyCut || flag != 0;
    if (!anyCut) return false;

    output.push_back(header);
    std::vector<std::string_view> fields;
    const size_t last = nodeRows.size() - 1;
    for (size_t j = 0; j <= last; ++j) {
        // A node carries the state of the segment that starts at it; the last one that of the segment before.
        const unsigned flag = j < last ? flags[j] : flags[last - 1];
        splitFields(nodeRows[j], fields);
        if (j > 0 && j < last && flags[j] != flags[j - 1]) {
            output.push_back(endRow(fields));
            output.push_back(header);
            ++exclusions;
        }
        output.push_back(flag == 0 ? nodeRows[j] : rebuiltRow(fields, flag));
    }
    return true;
}

bool cutAirportLines(std::vector<std::string>& blockLines, const GeometryIndex& index, int& exclusions) {
    exclusions = 0;
    bool changed = false;
    // Built only once a feature is cut; untouched lines are moved, not copied.
    std::vector<std::string> output;
    std::vector<std::string> featureLines;
    size_t copiedUpTo = 0;
    forEachFeature(blockLines, [&](size_t header, size_t end) {
        featureLines.clear();
        std::span<const std::string> rows(blockLines.data() + header + 1, end - header - 1);
        if (!cutFeature(blockLines[header], rows, index, featureLines, exclusions)) return;
        if (!changed) output.reserve(blockLines.size() + featureLines.size());
        changed = true;
        for (size_t i = copiedUpTo; i < header; ++i) output.push_back(std::move(blockLines[i]));
        for (std::string& line : featureLines) output.push_back(std::move(line));
        copiedUpTo = end;
    });
    if (!changed) return false;
    for (size_t i = copiedUpTo; i < blockLines.size(); ++i) output.push_back(std::move(blockLines[i]));
    blockLines.swap(output);
    return true;
}
