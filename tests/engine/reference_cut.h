/*
 * Rewrites a block of feature lines the slow, direct way and collects light runs alongside, as a
 * yardstick for the engine's own path. cutBlock walks the lines and gathers each "120" header with
 * the node rows after it. When a feature ends, its rows go first to featureRuns and then to
 * cutFeature. Both parse the nodes, sample each segment into up to eight pieces and test piece
 * midpoints against the GeometryIndex. cutFeature appends the feature, unchanged or rewritten, to
 * the shared output and counts its splits; featureRuns appends to the shared runs vector.
 */
#pragma once
// The cut and the run extraction written the plain way: every segment tested
// at every midpoint, nothing shared, nothing skipped. The engine's faster
// path must give the same lines and runs.
#include <cmath>
#include <string>
#include <vector>

#include "engine/apt_dat.h"
#include "engine/geometry_index.h"
#include "engine/light_cut.h"
#include "engine/light_runs.h"

namespace varonel {

namespace reference {

// ON_LINE test for a midpoint: near a lead line or near a network line.
inline bool nearLine(const GeometryIndex& index, const LatLon& p) {
    return nearLeadLine(index, p) || nearNetworkLine(index, p);
}

// Flat approximation: the latitude difference is scaled by METRES_PER_DEGREE, the longitude
// difference also by the cosine of a's latitude, and the two are combined with hypot. At 60°
// latitude, 0.001° of longitude is half of 0.001 * METRES_PER_DEGREE.
inline double length(const LatLon& a, const LatLon& b) {
    return std::hypot((b.lat - a.lat) * METRES_PER_DEGREE,
                      std::cos(a.lat * ENGINE_PI / 180) * METRES_PER_DEGREE * (b.lon - a.lon));
}

// Stops at the first row with fewer than three fields, sets ok false and returns the nodes parsed
// before it. An empty rows list gives ok true and no nodes.
inline std::vector<LineNode> parse(const std::vector<std::string>& rows, bool& ok) {
    std::vector<LineNode> nodes;
    ok = true;
    for (const std::string& row : rows) {
        auto fields = splitFields(row);
        if (fields.size() < 3) ok = false;
        if (!ok) return nodes;
        nodes.push_back(parseNode(fields));
    }
    return nodes;
}

// Appends fields[from, to) to text, a space before each, clipped at fields.size(). For the fields
// of "112 a b c d e", from 1 to 5 onto "116", it gives "116 a b c d".
inline std::string join(const std::vector<std::string_view>& fields, size_t from, size_t to, std::string text) {
    for (size_t i = from; i < to && i < fields.size(); ++i) text += " " + std::string(fields[i]);
    return text;
}

inline void cutFeature(const std::string& header, const std::vector<std::string>& rows, const GeometryIndex& index,
                       std::vector<std::string>& out, int& exclusions) {
    // Copies the header and every row verbatim; used whenever nothing in the feature is to be
    // removed.
    auto unchanged = [&] {
        out.push_back(header);
        out.insert(out.end(), rows.begin(), rows.end());
    };
    bool ok = false;
    std::vector<LineNode> nodes = parse(rows, ok);
    // Fewer than two rows means no segment, and a short row means the parse gave up; either way
    // the feature passes through as it was.
    if (rows.size() < 2 || !ok) return unchanged();
    std::vector<int> codes = segmentLightCodes(nodes);
    std::vector<unsigned> raw;
    std::vector<double> lengths;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        // The points start at the segment's first node and sampleSegment adds the rest, so exactly
        // two points means a single piece tested at its one midpoint.
        std::vector<LatLon> points{nodes[i].position};
        sampleSegment(nodes[i], nodes[i + 1], 8, points);
        double len = 0;
        for (size_t j = 0; j + 1 < points.size(); ++j) len += length(points[j], points[j + 1]);
        lengths.push_back(len);
        unsigned r = 0;
        if (points.size() == 2) {
            LatLon m{(points[0].lat + points[1].lat) / 2, (points[0].lon + points[1].lon) / 2};
            r = (inBarBox(index, m) ? IN_BOX : 0) | (nearLine(index, m) ? ON_LINE : 0);
        } else {
            // boxHits counts pieces whose midpoint lies in a bar box; anyHits counts those in a
            // box or near a line.
            int boxHits = 0, anyHits = 0;
            for (size_t j = 0; j + 1 < points.size(); ++j) {
                LatLon m{(points[j].lat + points[j + 1].lat) / 2, (points[j].lon + points[j + 1].lon) / 2};
                bool box = inBarBox(index, m);
                bool line = nearLine(index, m);
                boxHits += box;
                anyHits += box || line;
            }
            // The bar stays at 8 whatever the piece count: at least five hits are needed, since
            // four give 8 < 8, which is false.
            if (8 < 2 * boxHits) r |= IN_BOX;
            if (8 < 2 * anyHits) r |= ON_LINE;
        }
        raw.push_back(r);
    }
    double total = 0, boxLength = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        total += lengths[i];
        if (raw[i] & IN_BOX) boxLength += lengths[i];
    }
    // More than half the feature's sampled length lies in bar boxes; a feature of zero length
    // never counts.
    bool mostly = total > 0 && 2 * boxLength > total;
    std::vector<unsigned> final(raw.size(), 0);
    bool any = false;
    // Codes 103 and 104 keep their flags only inside a box. Codes 101 and 105 keep them near a
    // line, or inside a box when the feature is mostly boxed. Every other code stays 0.
    for (size_t i = 0; i < raw.size(); ++i) {
        int c = codes[i];
        if ((c == 103 || c == 104) && (raw[i] & IN_BOX)) final[i] = raw[i];
        if ((c == 101 || c == 105) && ((raw[i] & ON_LINE) || (mostly && (raw[i] & IN_BOX)))) final[i] = raw[i];
        any = any || final[i] != 0;
    }
    if (!any) return unchanged();
    out.push_back(header);
    const size_t n = rows.size();
    for (size_t j = 0; j < n; ++j) {
        // Row j takes segment j's flag; the last row has no segment of its own, so it takes the
        // last segment's (n - 2).
        unsigned flag = j < n - 1 ? final[j] : final[n - 2];
        auto f = splitFields(rows[j]);
        // Where the flag changes at an interior row, the feature is closed and a new header
        // opened. The closing row is "116" with four coordinate fields after a 112 or 114 row,
        // else "115" with two. Row j then starts the new feature.
        if (j > 0 && j < n - 1 && final[j] != final[j - 1]) {
            out.push_back(f[0] == "112" || f[0] == "114" ? join(f, 1, 5, "116") : join(f, 1, 3, "115"));
            out.push_back(header);
            ++exclusions;
        }
        if (flag == 0) {
            out.push_back(rows[j]);
            continue;
        }
        // k is the index of the first field after the coordinates: 5 for 112, 114 and 116 rows, 3
        // for others. Only fields from k on are dropped.
        size_t k = f[0] == "112" || f[0] == "114" || f[0] == "116" ? 5 : 3;
        std::string row(f[0]);
        for (size_t i = 1; i < f.size(); ++i) {
            // 101 and 105 leave every flagged row; 103 and 104 leave only rows flagged IN_BOX.
            bool drop = i >= k && (f[i] == "101" || f[i] == "105" || ((flag & IN_BOX) && (f[i] == "103" || f[i] == "104")));
            if (!drop) row += " " + std::string(f[i]);
        }
        out.push_back(row);
    }
}

// Lays the whole feature out as one chain of sample points, each tagged with its segment's code.
// It then collects maximal stretches of pieces that share a code, qualify, and agree on
// networkOnly.
inline void featureRuns(const std::vector<std::string>& rows, const GeometryIndex& index, std::vector<LightRun>& runs) {
    bool ok = false;
    std::vector<LineNode> nodes = parse(rows, ok);
    if (!ok) return;
    std::vector<int> codes = segmentLightCodes(nodes);
    std::vector<LatLon> pts;
    std::vector<int> tags;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        std::vector<LatLon> s{nodes[i].position};
        sampleSegment(nodes[i], nodes[i + 1], 8, s);
        // Each segment adds all its points but the last, so a shared node appears once; the final
        // node is added after the loop.
        for (size_t k = 0; k + 1 < s.size(); ++k) {
            pts.push_back(s[k]);
            tags.push_back(codes[i]);
        }
    }
    pts.push_back(nodes.back().position);
    tags.push_back(codes.back());
    const size_t pieces = pts.size() - 1;
    auto mid = [&](size_t j) { return LatLon{(pts[j].lat + pts[j + 1].lat) / 2, (pts[j].lon + pts[j + 1].lon) / 2}; };
    double total = 0, boxed = 0;
    for (size_t j = 0; j < pieces; ++j) {
        total += length(pts[j], pts[j + 1]);
        if (inBarBox(index, mid(j))) boxed += length(pts[j], pts[j + 1]);
    }
    // The same mostly rule as cutFeature, but weighed piece by piece rather than per segment.
    bool mostly = total > 0 && total < 2 * boxed;
    auto qualifies = [&](size_t j) {
        LatLon m = mid(j);
        int c = tags[j];
        if (c == 101 || c == 105) return nearLine(index, m) || (mostly && inBarBox(index, m));
        if (c == 103 || c == 104) return inBarBox(index, m);
        return false;
    };
    // A piece whose midpoint is neither in a box nor near a lead line; if it qualifies, that came
    // from a network line.
    auto networkOnly = [&](size_t j) { return !inBarBox(index, mid(j)) && !nearLeadLine(index, mid(j)); };
    // Points count as equal within 1e-9 degrees.
    auto same = [](LatLon a, LatLon b) { return std::fabs(a.lat - b.lat) < 1e-9 && std::fabs(a.lon - b.lon) < 1e-9; };
    size_t j = 0;
    while (j < pieces) {
        int c = tags[j];
        // Skips pieces whose code is not a taken light, pieces of zero length and pieces that do
        // not qualify.
        if (!isTakenLight(c) || same(pts[j], pts[j + 1]) || !qualifies(j)) {
            ++j;
            continue;
        }
        LightRun run{c, {pts[j]}, networkOnly(j)};
        // Repeated points are not added twice, so a run built only from degenerate pieces keeps
        // one point and is dropped below.
        while (j < pieces && tags[j] == c && qualifies(j) && networkOnly(j) == run.networkOnly) {
            if (!same(pts[j + 1], run.points.back())) run.points.push_back(pts[j + 1]);
            ++j;
        }
        if (run.points.size() >= 2) runs.push_back(run);
    }
}

// Algorithm of the block walk shared by both: features are a "120" row and the node rows after it.
inline bool cutBlock(std::vector<std::string>& lines, const GeometryIndex& index, int& exclusions,
                     std::vector<LightRun>& runs) {
    // Reset on each call, so this counts only the splits made in this block.
    exclusions = 0;
    std::vector<std::string> out;
    std::string header;
    bool open = false;
    std::vector<std::string> rows;
    // featureRuns sees the rows before cutFeature; both always get the same rows. State is cleared
    // even when no feature was open.
    auto finish = [&] {
        if (open) {
            if (rows.size() >= 2) featureRuns(rows, index, runs);
            cutFeature(header, rows, index, out, exclusions);
        }
        open = false;
        rows.clear();
    };
    // A blank line ends a feature and passes through, and so does any line that is neither "120"
    // nor a node row inside an open feature. A "120" line ends the previous feature and opens the
    // next.
    for (const std::string& line : lines) {
        auto f = splitFields(line);
        if (f.empty()) {
            finish();
            out.push_back(line);
        } else if (f[0] == "120") {
            finish();
            open = true;
            header = line;
        } else if (open && isNodeCode(f[0])) {
            rows.push_back(line);
        } else {
            finish();
            out.push_back(line);
        }
    }
    // Flushes the feature still open at the end of the block.
    finish();
    bool changed = out != lines;
    lines = out;
    return changed;
}

}  // namespace reference

}  // namespace varonel
