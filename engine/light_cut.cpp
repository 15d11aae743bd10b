#include "engine/light_cut.h"

#include "engine/airport_blocks.h"
#include "engine/text_scan.h"

namespace varonel {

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
    // Counted without branches: whether a piece is hit is anyone's guess.
    for (size_t j = first; j < end; ++j) {
        boxHits += probe.box[j] != 0;
        anyHits += (probe.box[j] | probe.lead[j] | probe.network[j]) != 0;
    }
    if (pieces < 2 * boxHits) flags |= IN_BOX;
    if (pieces < 2 * anyHits) flags |= ON_LINE;
    return flags;
}

// Bar lights (103, 104) go dark only inside bar boxes; centreline lights
// (101, 105) along lines, and inside bar boxes only when most of the feature
// lies in them. True when any segment is cut.
bool finalFlags(const FeatureProbe& probe, CutScratch& scratch) {
    const size_t segments = probe.segmentCodes.size();
    std::vector<unsigned>& raw = scratch.raw;
    raw.resize(segments);
    for (size_t i = 0; i < segments; ++i) raw[i] = rawFlags(probe, i);
    bool mostlyBoxed = false;
    if (probe.weighBoxes) {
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
    std::vector<unsigned>& flags = scratch.flags;
    flags.assign(segments, 0);
    bool anyCut = false;
    for (size_t i = 0; i < segments; ++i) {
        const unsigned r = raw[i];
        const int code = probe.segmentCodes[i];
        if (code == 103 || code == 104) {
            if (r & IN_BOX) flags[i] = r;
        } else if (code == 101 || code == 105) {
            if ((r & ON_LINE) || (mostlyBoxed && (r & IN_BOX))) flags[i] = r;
        }
        anyCut = anyCut || flags[i] != 0;
    }
    return anyCut;
}

bool isBezierCode(std::string_view code) { return code == "112" || code == "114" || code == "116"; }

void appendLine(std::string_view line, std::string& out) {
    out.append(line);
    out += '\n';
}

// The row that ends the earlier piece where a feature is split: the node's coordinates only.
void appendEndRow(const std::vector<std::string_view>& fields, std::string& out) {
    const bool bezier = fields[0] == "112" || fields[0] == "114";
    out.append(bezier ? "116" : "115");
    for (size_t i = 1; i < (bezier ? 5 : 3) && i < fields.size(); ++i) {
        out += ' ';
        out.append(fields[i]);
    }
    out += '\n';
}

// Drops only the light fields the cut darkens; coordinates and painted line types stay.
void appendRebuiltRow(const std::vector<std::string_view>& fields, unsigned flag, std::string& out) {
    const size_t firstAttribute = isBezierCode(fields[0]) ? 5 : 3;
    out.append(fields[0]);
    for (size_t i = 1; i < fields.size(); ++i) {
        std::string_view f = fields[i];
        if (i >= firstAttribute) {
            if (f == "101" || f == "105") continue;
            if ((flag & IN_BOX) && (f == "103" || f == "104")) continue;
        }
        out += ' ';
        out.append(f);
    }
    out += '\n';
}

// Writes one feature whose final flags cut it: a node carries the state of
// the segment that starts at it, the last one that of the segment before.
void cutFeature(std::string_view header, std::span<const std::string_view> nodeRows, CutScratch& scratch,
                std::string& out, int& exclusions) {
    const std::vector<unsigned>& flags = scratch.flags;
    appendLine(header, out);
    const size_t last = nodeRows.size() - 1;
    for (size_t j = 0; j <= last; ++j) {
        const unsigned flag = j < last ? flags[j] : flags[last - 1];
        const bool splitHere = j > 0 && j < last && flags[j] != flags[j - 1];
        if (!splitHere && flag == 0) {
            appendLine(nodeRows[j], out);
            continue;
        }
        splitFields(nodeRows[j], scratch.fields);
        if (splitHere) {
            appendEndRow(scratch.fields, out);
            appendLine(header, out);
            ++exclusions;
        }
        if (flag == 0)
            appendLine(nodeRows[j], out);
        else
            appendRebuiltRow(scratch.fields, flag, out);
    }
}

}  // namespace

bool cutBlockText(std::string_view block, const GeometryIndex& index, std::string& out, int& exclusions,
                  std::vector<LightRun>* runs, CutScratch& scratch) {
    exclusions = 0;
    out.clear();
    std::vector<std::string_view>& lines = scratch.lines;
    bool changed = false;
    // Untouched text goes over in one piece up to the next cut feature; only
    // features whose rows may hold a light type the cut acts on are split
    // into lines and read field by field.
    size_t copiedUpTo = 0;
    for (size_t header = findFeatureHeader(block, 0); header != std::string_view::npos;) {
        const FeatureSpan span = featureSpan(block, header, lines);
        const size_t next = span.end;
        if (span.takenLight) {
            std::span<const std::string_view> rows(lines.data() + 1, lines.size() - 1);
            if (probeFeature(rows, index, scratch.probe)) {
                if (runs) collectFeatureRuns(scratch.probe, *runs);
                if (finalFlags(scratch.probe, scratch)) {
                    if (!changed) out.reserve(block.size() + block.size() / 8);
                    changed = true;
                    out.append(block.substr(copiedUpTo, header - copiedUpTo));
                    cutFeature(lines[0], rows, scratch, out, exclusions);
                    copiedUpTo = next;
                }
            }
        }
        header = findFeatureHeader(block, next);
    }
    if (changed) out.append(block.substr(copiedUpTo));
    return changed;
}

bool featureCutFlags(std::span<const std::string_view> rows, const GeometryIndex& index, CutScratch& scratch) {
    scratch.flags.clear();
    return probeFeature(rows, index, scratch.probe) && finalFlags(scratch.probe, scratch);
}

bool cutAirportLines(std::vector<std::string>& blockLines, const GeometryIndex& index, int& exclusions,
                     std::vector<LightRun>* runs) {
    std::string text;
    appendLines(blockLines, text);
    std::string out;
    CutScratch scratch;
    if (!cutBlockText(text, index, out, exclusions, runs, scratch)) return false;
    varonel::blockLines(out, blockLines);
    return true;
}

}  // namespace varonel
