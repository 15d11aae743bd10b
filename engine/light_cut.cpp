#include "engine/light_cut.h"

namespace {

// Raw flags of segment i. A curve needs a strict majority of its pieces, so a
// curve that only grazes a bar or line stays lit.
unsigned rawFlags(const FeatureProbe& probe, size_t i) {
    const size_t first = probe.segmentStart[i];
    const size_t end = probe.segmentStart[i + 1];
    unsigned flags = 0;
    if (end - first == 1) {
        if (probe.box[first]) flags |= IN_BOX;
        if (probe.lead[first] || probe.network[first]) flags |= ON_LINE;
        return flags;
    }
    const size_t pieces = end - first;
    size_t boxHits = 0;
    size_t anyHits = 0;
    for (size_t j = first; j < end; ++j) {
        boxHits += probe.box[j] != 0;
        anyHits += probe.box[j] || probe.lead[j] || probe.network[j];
    }
    if (pieces < 2 * boxHits) flags |= IN_BOX;
    if (pieces < 2 * anyHits) flags |= ON_LINE;
    return flags;
}

// Bar lights (103, 104) go dark only inside bar boxes; centreline lights
// (101, 105) along lines, and inside bar boxes only when most of the feature
// lies in them.
std::vector<unsigned> finalFlags(const FeatureProbe& probe) {
    const size_t segments = probe.segmentCodes.size();
    std::vector<unsigned> raw(segments);
    for (size_t i = 0; i < segments; ++i) raw[i] = rawFlags(probe, i);
    bool mostlyBoxed = false;
    if (probe.anyBox) {
        double total = 0;
        double boxLength = 0;
        for (size_t i = 0; i < segments; ++i) {
            double length = 0;
            for (size_t j = probe.segmentStart[i]; j < probe.segmentStart[i + 1]; ++j) length += probe.pieceLength(j);
            total += length;
            if (raw[i] & IN_BOX) boxLength += length;
        }
        mostlyBoxed = total > 0 && 2 * boxLength > total;
    }
    std::vector<unsigned> flags(segments, 0);
    for (size_t i = 0; i < segments; ++i) {
        const unsigned r = raw[i];
        const int code = probe.segmentCodes[i];
        if (code == 103 || code == 104) {
            if (r & IN_BOX) flags[i] = r;
        } else if (code == 101 || code == 105) {
            if ((r & ON_LINE) || (mostlyBoxed && (r & IN_BOX))) flags[i] = r;
        }
    }
    return flags;
}

bool isBezierCode(std::string_view code) { return code == "112" || code == "114" || code == "116"; }

std::string joinFields(std::span<const std::string_view> fields, size_t from, size_t to, std::string text) {
    for (size_t i = from; i < to && i < fields.size(); ++i) {
        text += ' ';
        text += fields[i];
    }
    return text;
}

// The row that ends the earlier piece where a feature is split: the node's coordinates only.
std::string endRow(std::span<const std::string_view> fields) {
    if (fields[0] == "112" || fields[0] == "114") return joinFields(fields, 1, 5, "116");
    return joinFields(fields, 1, 3, "115");
}

// Drops only the light fields the cut darkens; coordinates and painted line types stay.
std::string rebuiltRow(std::span<const std::string_view> fields, unsigned flag) {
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

bool cutFeature(const std::string& header, std::span<const std::string> nodeRows, const FeatureProbe& probe,
                std::vector<std::string>& output, int& exclusions) {
    const std::vector<unsigned> flags = finalFlags(probe);
    bool anyCut = false;
    for (unsigned flag : flags) anyCut = anyCut || flag != 0;
    if (!anyCut) return false;

    output.push_back(header);
    const size_t last = nodeRows.size() - 1;
    for (size_t j = 0; j <= last; ++j) {
        // A node carries the state of the segment that starts at it; the last one that of the segment before.
        const unsigned flag = j < last ? flags[j] : flags[last - 1];
        const std::span<const std::string_view> fields = probe.rowFieldsOf(j);
        if (j > 0 && j < last && flags[j] != flags[j - 1]) {
            output.push_back(endRow(fields));
            output.push_back(header);
            ++exclusions;
        }
        output.push_back(flag == 0 ? nodeRows[j] : rebuiltRow(fields, flag));
    }
    return true;
}

bool cutAirportLines(std::vector<std::string>& blockLines, const GeometryIndex& index, int& exclusions,
                     std::vector<LightRun>* runs) {
    exclusions = 0;
    bool changed = false;
    // Built only once a feature is cut; untouched lines are moved, not copied.
    std::vector<std::string> output;
    std::vector<std::string> featureLines;
    FeatureProbe probe;
    size_t copiedUpTo = 0;
    forEachFeature(blockLines, [&](size_t header, size_t end) {
        std::span<const std::string> rows(blockLines.data() + header + 1, end - header - 1);
        if (!probeFeature(rows, index, probe)) return;
        if (runs) collectFeatureRuns(probe, *runs);
        featureLines.clear();
        if (!cutFeature(blockLines[header], rows, probe, featureLines, exclusions)) return;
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
