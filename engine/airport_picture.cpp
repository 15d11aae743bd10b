/*
 * Draws one airport by running the cut's own test again. Each light feature's node rows become
 * nodes, and its segments are marked lit or dark from the cut's flags and joined into lines. Its
 * put-back runs are added, and then the geometry's network, lead-on lines, bar boxes and bars. The
 * shapes are stably sorted by kind, centred on the box of the light shapes, projected to metres
 * and ended with a label.
 */
#include "engine/airport_picture.h"

#include <algorithm>
#include <cmath>

#include "engine/geometry_index.h"
#include "engine/light_cut.h"
#include "engine/light_runs.h"

namespace varonel {

namespace {

// Indexed by ShapeKind's value, so the rows must keep the enum's order and its count, SHAPE_KINDS.
const ShapeLook LOOKS[SHAPE_KINDS] = {
    {"lit", "lights that stay", 0x2e9e4f, 3.0, false},
    {"dark", "lights the cut darkens", 0x20242b, 5.0, false},
    {"put-back", "runs the plugin lights again", 0xf2b01e, 2.0, true},
    {"network", "taxi network", 0x3b82f6, 1.5, true},
    {"lead-on", "lead-on lines", 0x9333ea, 1.5, false},
    {"bar-box", "stop-bar boxes", 0xdc2626, 1.0, true},
    {"bar", "stop bars", 0xdc2626, 2.0, false},
    {"label", "", 0x333333, 0.0, false},
};

// Every point of one feature's segment as the cut samples it.
std::vector<LatLon> segmentPoints(const LineNode& a, const LineNode& b) {
    // Starts with a's position because sampleSegment adds only the points after it: a straight
    // segment gives 2 points, a curve SAMPLE_STEPS + 1.
    std::vector<LatLon> points{a.position};
    sampleSegment(a, b, SAMPLE_STEPS, points);
    return points;
}

// The corners of the box around segment j of a bar, as the cut's test reads it.
std::vector<LatLon> boxCorners(const Polyline& bar, size_t j, const BarSegmentBox& box) {
    const LatLon& a = bar[j];
    const LatLon& b = bar[j + 1];
    const double lonScale = metresPerDegreeLon(a.lat);
    const double east = (b.lon - a.lon) * lonScale;
    const double north = (b.lat - a.lat) * METRES_PER_DEGREE;
    const double length = std::hypot(east, north);
    // A zero-length segment has no direction, so it gives no corners, and Drawing::add drops the
    // empty list.
    if (length < 1e-6) return {};
    const double uEast = east / length;
    const double uNorth = north / length;
    // (along, right) in metres from a, to a position.
    auto at = [&](double along, double right) {
        // Right is the direction turned a quarter clockwise: heading north (uEast 0, uNorth 1),
        // right 1 gives e = 1, n = 0, one metre east.
        const double e = along * uEast + right * uNorth;
        const double n = along * uNorth - right * uEast;
        return LatLon{a.lat + n / METRES_PER_DEGREE, a.lon + e / lonScale};
    };
    // The corners go before-left, after-left, after-right, before-right, so the polygon runs round
    // the box without crossing itself.
    return {at(-box.before, -box.left), at(length + box.after, -box.left), at(length + box.after, box.right),
            at(-box.before, box.right)};
}

struct Drawing {
    std::vector<std::pair<ShapeKind, std::vector<LatLon>>> lines;
    void add(ShapeKind kind, std::vector<LatLon> points) {
        // Lines under two points are dropped; this also swallows the empty lines flushed at gaps
        // and at the end.
        if (points.size() >= 2) lines.emplace_back(kind, std::move(points));
    }
};

// One feature: runs of segments of one look joined into one line.
void drawFeature(std::span<const std::string_view> rows, const GeometryIndex& index, CutScratch& scratch,
                 Drawing& drawing) {
    std::vector<LineNode> nodes;
    std::vector<std::string_view> fields;
    for (std::string_view row : rows) {
        splitFields(row, fields);
        // A row too short for a position abandons the whole feature, so none of it is drawn.
        if (fields.size() < 3) return;
        nodes.push_back(parseNode(fields));
    }
    if (nodes.size() < 2) return;
    // One code per segment, nodes.size() - 1 in all, which matches the cut's per-segment flags.
    const std::vector<int> codes = segmentLightCodes(nodes);
    const bool cut = featureCutFlags(rows, index, scratch);
    std::vector<LightRun> runs;
    if (!scratch.flags.empty()) collectFeatureRuns(scratch.probe, runs);
    std::vector<LatLon> line;
    ShapeKind lineKind = ShapeKind::LIT;
    for (size_t i = 0; i < codes.size(); ++i) {
        // An unlit segment (code below 100, or -1 before any lit node) breaks the line: what was
        // gathered so far is drawn and a new line begins.
        if (codes[i] < 100) {
            drawing.add(lineKind, std::move(line));
            line.clear();
            continue;
        }
        // A segment is dark only when the feature is cut and its own flag is set.
        const ShapeKind kind = cut && scratch.flags[i] != 0 ? ShapeKind::DARK : ShapeKind::LIT;
        std::vector<LatLon> points = segmentPoints(nodes[i], nodes[i + 1]);
        if (!line.empty() && kind != lineKind) {
            drawing.add(lineKind, std::move(line));
            line.clear();
        }
        // The first point repeats the previous segment's end. For example, two straight segments
        // of one kind join into 3 points, not 4.
        if (!line.empty()) points.erase(points.begin());
        lineKind = kind;
        line.insert(line.end(), points.begin(), points.end());
    }
    drawing.add(lineKind, std::move(line));
    // Put-back runs are drawn as lines of their own, over the lit and dark ones.
    for (LightRun& run : runs) drawing.add(ShapeKind::PUT_BACK, std::move(run.points));
}

void addLines(Drawing& drawing, ShapeKind kind, const std::vector<Polyline>& lines) {
    for (const Polyline& line : lines) drawing.add(kind, line);
}

}  // namespace

const ShapeLook& shapeLook(ShapeKind kind) { return LOOKS[static_cast<int>(kind)]; }

PicturePoint projectPoint(const LatLon& point, const LatLon& centre) {
    return {(point.lon - centre.lon) * metresPerDegreeLon(centre.lat), (point.lat - centre.lat) * METRES_PER_DEGREE};
}

double scaleBarMetres(double most) {
    if (most <= 1) return 1;
    // For most = 730, power is 100 and 5 × 100 = 500 fits. For most = 150, 500 and 200 are too
    // long, so 100 is returned.
    const double power = std::pow(10.0, std::floor(std::log10(most)));
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= most) return step * power;
    return power;
}

AirportPicture drawAirport(const std::string& airport, const std::vector<std::string>& blockLines,
                           const AirportGeometry& geometry) {
    AirportPicture picture;
    picture.airport = airport;
    const GeometryIndex index = buildGeometryIndex(geometry);
    CutScratch scratch;
    Drawing drawing;
    const std::vector<std::string_view> lines(blockLines.begin(), blockLines.end());
    forEachFeature(lines, [&](size_t header, size_t end) {
        // The feature's header row is skipped, so only its node rows are drawn.
        drawFeature({lines.data() + header + 1, end - header - 1}, index, scratch, drawing);
    });
    addLines(drawing, ShapeKind::NETWORK, geometry.networkLines);
    addLines(drawing, ShapeKind::LEAD_ON, geometry.leadLines);
    for (size_t i = 0; i < geometry.bars.size(); ++i)
        for (size_t j = 0; j + 1 < geometry.bars[i].size(); ++j)
            drawing.add(ShapeKind::BAR_BOX, boxCorners(geometry.bars[i], j, barSegmentBox(index, i, j)));
    addLines(drawing, ShapeKind::BAR, geometry.bars);
    // Lights first, then the lines that decided them, each kind in its turn.
    std::stable_sort(drawing.lines.begin(), drawing.lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // With nothing drawn, the picture keeps zero bounds, a default centre and no label.
    if (drawing.lines.empty()) return picture;

    // The centre of the lights' rectangle (of the geometry's when no light is drawn).
    LatLonRect rect;
    for (const auto& [kind, points] : drawing.lines) {
        // The sort puts light kinds first. Once a light point is seen, the first later kind ends
        // the loop; otherwise the geometry's points are taken.
        if (kind > ShapeKind::PUT_BACK && rect.valid) break;
        for (const LatLon& p : points) {
            // The first point seeds the rectangle; the min/max steps then leave it as it is.
            if (!rect.valid) rect = {p.lat, p.lat, p.lon, p.lon, true};
            rect.minLat = std::min(rect.minLat, p.lat);
            rect.maxLat = std::max(rect.maxLat, p.lat);
            rect.minLon = std::min(rect.minLon, p.lon);
            rect.maxLon = std::max(rect.maxLon, p.lon);
        }
    }
    picture.centre = {(rect.minLat + rect.maxLat) / 2, (rect.minLon + rect.maxLon) / 2};
    bool first = true;
    for (const auto& [kind, points] : drawing.lines) {
        Shape shape;
        shape.kind = kind;
        for (const LatLon& p : points) {
            const PicturePoint q = projectPoint(p, picture.centre);
            shape.points.push_back(q);
            // first lets the first projected point set all four bounds instead of comparing with
            // the zero defaults.
            picture.minX = first ? q.x : std::min(picture.minX, q.x);
            picture.maxX = first ? q.x : std::max(picture.maxX, q.x);
            picture.minY = first ? q.y : std::min(picture.minY, q.y);
            picture.maxY = first ? q.y : std::max(picture.maxY, q.y);
            first = false;
        }
        picture.shapes.push_back(std::move(shape));
    }
    // Placed at the top-left of the bounds and added after the sort, so the label is drawn last,
    // on top.
    picture.shapes.push_back({ShapeKind::LABEL, {{picture.minX, picture.maxY}}, airport});
    return picture;
}

}  // namespace varonel
