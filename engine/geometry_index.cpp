#include "engine/geometry_index.h"

#include <algorithm>
#include <cmath>

namespace varonel {

namespace {

void indexLines(const std::vector<Polyline>& lines, std::vector<LatLonRect>& rects, LatLonRect& overall) {
    rects.clear();
    overall = {};
    for (const Polyline& line : lines) {
        LatLonRect rect = rectOf(line);
        rects.push_back(rect);
        if (!rect.valid) continue;
        if (!overall.valid) {
            overall = rect;
            continue;
        }
        overall.minLat = std::min(overall.minLat, rect.minLat);
        overall.maxLat = std::max(overall.maxLat, rect.maxLat);
        overall.minLon = std::min(overall.minLon, rect.minLon);
        overall.maxLon = std::max(overall.maxLon, rect.maxLon);
    }
}

// The widening that keeps every point within `metres` of the rectangle inside it.
Reach reachFor(double metres, double lonScale) {
    return {metres / METRES_PER_DEGREE, lonScale <= 1e-6 ? 1e9 : metres / lonScale};
}

// The four sides are tested without branching between them: which side a
// point falls out on is anyone's guess, and a wrong guess costs more than the tests.
bool outside(const LatLonRect& rect, const LatLon& p, const Reach& a) {
    return rect.valid & ((p.lat < rect.minLat - a.lat) | (p.lat > rect.maxLat + a.lat) |
                         (p.lon < rect.minLon - a.lon) | (p.lon > rect.maxLon + a.lon));
}

// The same test on the rectangle of one segment a -> b: a point outside it
// cannot be in or near that segment, exactly as for a whole line.
bool outsideSegment(const LatLon& a, const LatLon& b, const LatLon& p, const Reach& reach) {
    const LatLonRect rect{std::min(a.lat, b.lat), std::max(a.lat, b.lat), std::min(a.lon, b.lon),
                          std::max(a.lon, b.lon), true};
    return outside(rect, p, reach);
}

// Offset of p from the reference point x in metres.
struct Metres {
    double east;
    double north;
};

Metres offsetFrom(const LatLon& x, const LatLon& p, double lonScale) {
    return {(p.lon - x.lon) * lonScale, (p.lat - x.lat) * METRES_PER_DEGREE};
}

// hypot(east, north) <= limit, without the slow hypot unless the sum of
// squares lies within rounding of the limit.
bool withinDistance(double east, double north, double limit) {
    const double squared = east * east + north * north;
    const double limitSquared = limit * limit;
    if (squared < limitSquared * (1 - 1e-9)) return true;
    if (squared > limitSquared * (1 + 1e-9)) return false;
    return std::hypot(east, north) <= limit;
}

constexpr BarSegmentBox DEFAULT_BOX{BAR_BOX_END_EXTENSION, BAR_BOX_END_EXTENSION, BAR_BOX_HALF_WIDTH,
                                    BAR_BOX_HALF_WIDTH};

}  // namespace

const BarSegmentBox& barSegmentBox(const GeometryIndex& index, size_t bar, size_t segment) {
    const AirportGeometry& geometry = *index.geometry;
    return index.useBarBoxes && segment < geometry.barBoxes[bar].size() ? geometry.barBoxes[bar][segment]
                                                                        : DEFAULT_BOX;
}

namespace {

// Whether x lies in the box of segment j of bar i; h is x's longitude scale.
bool inBarSegmentBox(const GeometryIndex& index, uint32_t i, size_t j, const LatLon& x, double h) {
    const AirportGeometry& geometry = *index.geometry;
    const Polyline& bar = geometry.bars[i];
    const Metres p0 = offsetFrom(x, bar[j], h);
    const Metres p1 = offsetFrom(x, bar[j + 1], h);
    const double dEast = p1.east - p0.east;
    const double dNorth = p1.north - p0.north;
    const double length = std::hypot(dEast, dNorth);
    if (length < 1e-6) return false;
    const double uEast = dEast / length;
    const double uNorth = dNorth / length;
    // X relative to the segment's start: X is the origin.
    const double rEast = -p0.east;
    const double rNorth = -p0.north;
    const double along = rEast * uEast + rNorth * uNorth;
    const double right = rEast * uNorth - rNorth * uEast;
    const BarSegmentBox& box = barSegmentBox(index, i, j);
    return -box.before <= along && along <= length + box.after && -box.left <= right && right <= box.right;
}

// Whether x is at most `tolerance` metres from segment j of the line; h is x's longitude scale.
bool nearSegment(const Polyline& line, size_t j, const LatLon& x, double h, double tolerance) {
    const Metres p0 = offsetFrom(x, line[j], h);
    const Metres p1 = offsetFrom(x, line[j + 1], h);
    const double dEast = p1.east - p0.east;
    const double dNorth = p1.north - p0.north;
    const double lengthSquared = dEast * dEast + dNorth * dNorth;
    double t = 0;
    if (lengthSquared >= 1e-9) t = std::clamp(-(p0.east * dEast + p0.north * dNorth) / lengthSquared, 0.0, 1.0);
    return withinDistance(p0.east + t * dEast, p0.north + t * dNorth, tolerance);
}

// Skips a line, and then each of its segments, that lies beyond the point's reach.
struct LineFilter {
    const std::vector<LatLonRect>& rects;
    double metres;
    Reach own{};
    bool ownKnown = false;

    bool skip(uint32_t i, ProbePoint& x) {
        if (i >= rects.size()) return false;
        if (!ownKnown) {
            own = reachFor(metres, x.lonScale());
            ownKnown = true;
        }
        return outside(rects[i], x.at, own);
    }

    // Whether segment a -> b of line i, which skip let through, is out of reach too.
    bool skipSegment(uint32_t i, const LatLon& a, const LatLon& b, const ProbePoint& x) const {
        return ownKnown && rects[i].valid && outsideSegment(a, b, x.at, own);
    }
};

// Whether any segment of the lines passes the filter and the exact test.
template <typename Exact>
bool anySegment(const std::vector<Polyline>& lines, const std::vector<LatLonRect>& rects, double metres,
                ProbePoint& x, const Exact& exact) {
    LineFilter filter{rects, metres};
    for (uint32_t i = 0; i < lines.size(); ++i) {
        if (filter.skip(i, x)) continue;
        const double h = x.lonScale();
        const Polyline& line = lines[i];
        for (size_t j = 0; j + 1 < line.size(); ++j) {
            if (filter.skipSegment(i, line[j], line[j + 1], x)) continue;
            if (exact(i, j, h)) return true;
        }
    }
    return false;
}

// The same over the nearby segments: the widened area turns most of them
// away before the cosine; the rest meet the very same tests as above.
template <typename Exact>
bool anyNearSegment(const std::vector<NearSegment>& segments, const std::vector<Polyline>& lines,
                    const std::vector<LatLonRect>& rects, double metres, ProbePoint& x, const Exact& exact) {
    LineFilter filter{rects, metres};
    for (const NearSegment& s : segments) {
        if (outside(s.area, x.at, Reach{})) continue;
        if (filter.skip(s.line, x)) continue;
        const Polyline& line = lines[s.line];
        if (filter.skipSegment(s.line, line[s.segment], line[s.segment + 1], x)) continue;
        if (exact(s.line, s.segment, x.lonScale())) return true;
    }
    return false;
}

// The segments of the lines whose rectangle, widened by the largest
// allowance any point of the region gets, meets the region. `smallest` is
// the smallest longitude scale of any point in the region, or NaN when there
// is no sound bound: then every segment stays and no point is skipped early.
void segmentsMeeting(const std::vector<Polyline>& lines, const std::vector<LatLonRect>& rects,
                     const LatLonRect& region, double metres, double smallest, std::vector<uint32_t>& kept,
                     std::vector<NearSegment>& out) {
    out.clear();
    kept.clear();
    if (rects.empty()) return;
    Reach a{INFINITY, INFINITY};
    if (std::isnan(smallest)) {
        for (uint32_t i = 0; i < rects.size(); ++i) kept.push_back(i);
    } else {
        a = reachFor(metres, smallest);
        a.lon *= 1 + 1e-9;  // room for rounding in cos
        for (uint32_t i = 0; i < rects.size(); ++i) {
            const LatLonRect& r = rects[i];
            if (r.valid & ((region.maxLat < r.minLat - a.lat) | (region.minLat > r.maxLat + a.lat) |
                           (region.maxLon < r.minLon - a.lon) | (region.minLon > r.maxLon + a.lon)))
                continue;
            kept.push_back(i);
        }
    }
    for (uint32_t i : kept) {
        const Polyline& line = lines[i];
        for (uint32_t j = 0; j + 1 < line.size(); ++j) {
            NearSegment segment{{}, i, j};
            if (rects[i].valid) {
                const LatLon& p = line[j];
                const LatLon& q = line[j + 1];
                LatLonRect& area = segment.area;
                area = {std::min(p.lat, q.lat) - a.lat, std::max(p.lat, q.lat) + a.lat,
                        std::min(p.lon, q.lon) - a.lon, std::max(p.lon, q.lon) + a.lon, true};
                if ((region.maxLat < area.minLat) | (region.minLat > area.maxLat) | (region.maxLon < area.minLon) |
                    (region.minLon > area.maxLon))
                    continue;
            }
            out.push_back(segment);
        }
    }
}

}  // namespace

LatLonRect rectOf(const std::vector<LatLon>& points) {
    LatLonRect rect;
    if (points.empty()) return rect;
    rect = {points[0].lat, points[0].lat, points[0].lon, points[0].lon, true};
    for (size_t i = 1; i < points.size(); ++i) {
        const LatLon& p = points[i];
        rect.minLat = std::min(rect.minLat, p.lat);
        rect.maxLat = std::max(rect.maxLat, p.lat);
        rect.minLon = std::min(rect.minLon, p.lon);
        rect.maxLon = std::max(rect.maxLon, p.lon);
    }
    return rect;
}

GeometryIndex buildGeometryIndex(const AirportGeometry& geometry) {
    GeometryIndex index;
    buildGeometryIndex(geometry, index);
    return index;
}

void buildGeometryIndex(const AirportGeometry& geometry, GeometryIndex& index) {
    index.geometry = &geometry;
    index.useBarBoxes = !geometry.bars.empty() && geometry.barBoxes.size() == geometry.bars.size();
    indexLines(geometry.bars, index.barRects, index.barsOverall);
    indexLines(geometry.leadLines, index.leadRects, index.leadOverall);
    indexLines(geometry.networkLines, index.networkRects, index.networkOverall);
    double along = BAR_BOX_END_EXTENSION;
    double across = BAR_BOX_HALF_WIDTH;
    if (index.useBarBoxes) {
        for (const auto& boxes : geometry.barBoxes) {
            for (const BarSegmentBox& box : boxes) {
                along = std::max({along, box.before, box.after});
                across = std::max({across, box.left, box.right});
            }
        }
    }
    index.boxMargin = std::hypot(along, across);
}

double ProbePoint::lonScale() {
    if (!scaleKnown) {
        scale = metresPerDegreeLon(at.lat);
        scaleKnown = true;
    }
    return scale;
}

bool inBarBox(const GeometryIndex& index, const LatLon& point) {
    if (index.geometry->bars.empty()) return false;
    ProbePoint x{point};
    if (outside(index.barsOverall, point, reachFor(index.boxMargin + 1, x.lonScale()))) return false;
    return anySegment(index.geometry->bars, index.barRects, index.boxMargin + 1, x,
                      [&](uint32_t i, size_t j, double h) { return inBarSegmentBox(index, i, j, point, h); });
}

bool nearLines(const LatLon& point, const std::vector<Polyline>& lines, const std::vector<LatLonRect>& rects,
               const LatLonRect& overall, double tolerance) {
    if (lines.empty()) return false;
    ProbePoint x{point};
    if (outside(overall, point, reachFor(tolerance + 1, x.lonScale()))) return false;
    return anySegment(lines, rects, tolerance + 1, x, [&](uint32_t i, size_t j, double h) {
        return nearSegment(lines[i], j, point, h, tolerance);
    });
}

bool nearLeadLine(const GeometryIndex& index, const LatLon& point) {
    return nearLines(point, index.geometry->leadLines, index.leadRects, index.leadOverall, LEAD_ON_TOLERANCE);
}

bool nearNetworkLine(const GeometryIndex& index, const LatLon& point) {
    return nearLines(point, index.geometry->networkLines, index.networkRects, index.networkOverall,
                     NETWORK_TOLERANCE);
}

void linesNear(const GeometryIndex& index, const LatLonRect& region, NearbyLines& out) {
    double smallest = NAN;
    if (region.valid && std::isfinite(region.minLat) && std::isfinite(region.maxLat) &&
        std::isfinite(region.minLon) && std::isfinite(region.maxLon)) {
        // cos falls away from the equator, so the smallest scale is at an edge of the region.
        smallest = std::min(metresPerDegreeLon(region.minLat), metresPerDegreeLon(region.maxLat));
    }
    const AirportGeometry& geometry = *index.geometry;
    segmentsMeeting(geometry.bars, index.barRects, region, index.boxMargin + 1, smallest, out.lines, out.bars);
    segmentsMeeting(geometry.leadLines, index.leadRects, region, LEAD_ON_TOLERANCE + 1, smallest, out.lines,
                    out.leads);
    segmentsMeeting(geometry.networkLines, index.networkRects, region, NETWORK_TOLERANCE + 1, smallest, out.lines,
                    out.networks);
}

// The overall rectangles are left out here: they only ever reject points that
// every single line's rectangle rejects too.
bool inBarBoxAmong(const GeometryIndex& index, const NearbyLines& nearby, ProbePoint& point) {
    return anyNearSegment(nearby.bars, index.geometry->bars, index.barRects, index.boxMargin + 1, point,
                          [&](uint32_t i, size_t j, double h) { return inBarSegmentBox(index, i, j, point.at, h); });
}

bool nearLeadAmong(const GeometryIndex& index, const NearbyLines& nearby, ProbePoint& point) {
    const std::vector<Polyline>& lines = index.geometry->leadLines;
    return anyNearSegment(nearby.leads, lines, index.leadRects, LEAD_ON_TOLERANCE + 1, point,
                          [&](uint32_t i, size_t j, double h) {
                              return nearSegment(lines[i], j, point.at, h, LEAD_ON_TOLERANCE);
                          });
}

bool nearNetworkAmong(const GeometryIndex& index, const NearbyLines& nearby, ProbePoint& point) {
    const std::vector<Polyline>& lines = index.geometry->networkLines;
    return anyNearSegment(nearby.networks, lines, index.networkRects, NETWORK_TOLERANCE + 1, point,
                          [&](uint32_t i, size_t j, double h) {
                              return nearSegment(lines[i], j, point.at, h, NETWORK_TOLERANCE);
                          });
}

}  // namespace varonel
