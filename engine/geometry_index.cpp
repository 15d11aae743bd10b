#include "engine/geometry_index.h"

#include <algorithm>
#include <cmath>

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

// 0, 1, ... n - 1 without storing them.
struct AllLines {
    uint32_t n;
    struct Iterator {
        uint32_t i;
        uint32_t operator*() const { return i; }
        Iterator& operator++() {
            ++i;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return i != other.i; }
    };
    Iterator begin() const { return {0}; }
    Iterator end() const { return {n}; }
};

// Skips a line on the point's own reach, and first, without the cosine, on
// the widest reach when the caller knows one.
struct LineFilter {
    const std::vector<LatLonRect>& rects;
    double metres;
    const Reach* widest;
    Reach own{};
    bool ownKnown = false;

    // Whether segment a -> b of line i, which skip let through, is out of reach too.
    bool skipSegment(uint32_t i, const LatLon& a, const LatLon& b, const ProbePoint& x) const {
        return ownKnown && rects[i].valid && outsideSegment(a, b, x.at, own);
    }

    bool skip(uint32_t i, ProbePoint& x) {
        if (i >= rects.size()) return false;
        if (widest && outside(rects[i], x.at, *widest)) return true;
        if (!ownKnown) {
            own = reachFor(metres, x.lonScale());
            ownKnown = true;
        }
        return outside(rects[i], x.at, own);
    }
};

template <typename Which>
bool inBarBoxOver(const GeometryIndex& index, const Which& which, ProbePoint& x, const Reach* widest) {
    const AirportGeometry& geometry = *index.geometry;
    LineFilter filter{index.barRects, index.boxMargin + 1, widest};
    for (uint32_t i : which) {
        if (filter.skip(i, x)) continue;
        const double h = x.lonScale();
        const Polyline& bar = geometry.bars[i];
        for (size_t j = 0; j + 1 < bar.size(); ++j) {
            if (filter.skipSegment(i, bar[j], bar[j + 1], x)) continue;
            const Metres p0 = offsetFrom(x.at, bar[j], h);
            const Metres p1 = offsetFrom(x.at, bar[j + 1], h);
            const double dEast = p1.east - p0.east;
            const double dNorth = p1.north - p0.north;
            const double length = std::hypot(dEast, dNorth);
            if (length < 1e-6) continue;
            const double uEast = dEast / length;
            const double uNorth = dNorth / length;
            // X relative to the segment's start: X is the origin.
            const double rEast = -p0.east;
            const double rNorth = -p0.north;
            const double along = rEast * uEast + rNorth * uNorth;
            const double right = rEast * uNorth - rNorth * uEast;
            const BarSegmentBox& box =
                index.useBarBoxes && j < geometry.barBoxes[i].size() ? geometry.barBoxes[i][j] : DEFAULT_BOX;
            if (-box.before <= along && along <= length + box.after && -box.left <= right && right <= box.right)
                return true;
        }
    }
    return false;
}

template <typename Which>
bool nearLinesOver(ProbePoint& x, const std::vector<Polyline>& lines, const std::vector<LatLonRect>& rects,
                   double tolerance, const Which& which, const Reach* widest) {
    LineFilter filter{rects, tolerance + 1, widest};
    for (uint32_t i : which) {
        if (filter.skip(i, x)) continue;
        const double h = x.lonScale();
        const Polyline& line = lines[i];
        for (size_t j = 0; j + 1 < line.size(); ++j) {
            if (filter.skipSegment(i, line[j], line[j + 1], x)) continue;
            const Metres p0 = offsetFrom(x.at, line[j], h);
            const Metres p1 = offsetFrom(x.at, line[j + 1], h);
            const double dEast = p1.east - p0.east;
            const double dNorth = p1.north - p0.north;
            const double lengthSquared = dEast * dEast + dNorth * dNorth;
            double t = 0;
            if (lengthSquared >= 1e-9)
                t = std::clamp(-(p0.east * dEast + p0.north * dNorth) / lengthSquared, 0.0, 1.0);
            if (withinDistance(p0.east + t * dEast, p0.north + t * dNorth, tolerance)) return true;
        }
    }
    return false;
}

// Lines whose rectangle, widened by the largest allowance any point of the
// region gets, meets the region.
// `smallest` is the smallest longitude scale of any point in the region, or
// NaN when there is no sound bound: then every line stays and no point is
// skipped early.
void linesMeeting(const std::vector<LatLonRect>& rects, const LatLonRect& region, double metres, double smallest,
                  std::vector<uint32_t>& out, Reach& a) {
    out.clear();
    if (rects.empty()) return;
    if (std::isnan(smallest)) {
        a = {INFINITY, INFINITY};
        for (uint32_t i = 0; i < rects.size(); ++i) out.push_back(i);
        return;
    }
    a = reachFor(metres, smallest);
    a.lon *= 1 + 1e-9;  // room for rounding in cos
    for (uint32_t i = 0; i < rects.size(); ++i) {
        const LatLonRect& r = rects[i];
        if (r.valid & ((region.maxLat < r.minLat - a.lat) | (region.minLat > r.maxLat + a.lat) |
                       (region.maxLon < r.minLon - a.lon) | (region.minLon > r.maxLon + a.lon)))
            continue;
        out.push_back(i);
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
    return index;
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
    return inBarBoxOver(index, AllLines{static_cast<uint32_t>(index.geometry->bars.size())}, x, nullptr);
}

bool nearLines(const LatLon& point, const std::vector<Polyline>& lines, const std::vector<LatLonRect>& rects,
               const LatLonRect& overall, double tolerance) {
    if (lines.empty()) return false;
    ProbePoint x{point};
    if (outside(overall, point, reachFor(tolerance + 1, x.lonScale()))) return false;
    return nearLinesOver(x, lines, rects, tolerance, AllLines{static_cast<uint32_t>(lines.size())}, nullptr);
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
    linesMeeting(index.barRects, region, index.boxMargin + 1, smallest, out.bars, out.barReach);
    linesMeeting(index.leadRects, region, LEAD_ON_TOLERANCE + 1, smallest, out.leads, out.leadReach);
    linesMeeting(index.networkRects, region, NETWORK_TOLERANCE + 1, smallest, out.networks, out.networkReach);
}

// The overall rectangles are left out here: they only ever reject points that
// every single line's rectangle rejects too.
bool inBarBoxAmong(const GeometryIndex& index, const NearbyLines& nearby, ProbePoint& point) {
    return inBarBoxOver(index, nearby.bars, point, &nearby.barReach);
}

bool nearLeadAmong(const GeometryIndex& index, const NearbyLines& nearby, ProbePoint& point) {
    return nearLinesOver(point, index.geometry->leadLines, index.leadRects, LEAD_ON_TOLERANCE, nearby.leads,
                         &nearby.leadReach);
}

bool nearNetworkAmong(const GeometryIndex& index, const NearbyLines& nearby, ProbePoint& point) {
    return nearLinesOver(point, index.geometry->networkLines, index.networkRects, NETWORK_TOLERANCE,
                         nearby.networks, &nearby.networkReach);
}
