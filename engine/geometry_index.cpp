#include "engine/geometry_index.h"

#include <algorithm>
#include <cmath>

namespace {

LatLonRect rectOf(const Polyline& line) {
    LatLonRect rect;
    for (const LatLon& p : line) {
        if (!rect.valid) {
            rect = {p.lat, p.lat, p.lon, p.lon, true};
            continue;
        }
        rect.minLat = std::min(rect.minLat, p.lat);
        rect.maxLat = std::max(rect.maxLat, p.lat);
        rect.minLon = std::min(rect.minLon, p.lon);
        rect.maxLon = std::max(rect.maxLon, p.lon);
    }
    return rect;
}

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
struct Allowance {
    double lat;
    double lon;
};

Allowance allowanceFor(double metres, double lonScale) {
    return {metres / METRES_PER_DEGREE, lonScale <= 1e-6 ? 1e9 : metres / lonScale};
}

bool outside(const LatLonRect& rect, const LatLon& p, const Allowance& a) {
    return rect.valid && (p.lat < rect.minLat - a.lat || p.lat > rect.maxLat + a.lat ||
                          p.lon < rect.minLon - a.lon || p.lon > rect.maxLon + a.lon);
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

template <typename Which>
bool inBarBoxOver(const GeometryIndex& index, const Which& which, const LatLon& x, double h) {
    const AirportGeometry& geometry = *index.geometry;
    if (geometry.bars.empty()) return false;
    const Allowance allowance = allowanceFor(index.boxMargin + 1, h);
    if (outside(index.barsOverall, x, allowance)) return false;
    for (uint32_t i : which) {
        if (i < index.barRects.size() && outside(index.barRects[i], x, allowance)) continue;
        const Polyline& bar = geometry.bars[i];
        for (size_t j = 0; j + 1 < bar.size(); ++j) {
            const Metres p0 = offsetFrom(x, bar[j], h);
            const Metres p1 = offsetFrom(x, bar[j + 1], h);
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
bool nearLinesOver(const LatLon& x, double h, const std::vector<Polyline>& lines,
                   const std::vector<LatLonRect>& rects, const LatLonRect& overall, double tolerance,
                   const Which& which) {
    if (lines.empty()) return false;
    const Allowance allowance = allowanceFor(tolerance + 1, h);
    if (outside(overall, x, allowance)) return false;
    for (uint32_t i : which) {
        if (i < rects.size() && outside(rects[i], x, allowance)) continue;
        const Polyline& line = lines[i];
        for (size_t j = 0; j + 1 < line.size(); ++j) {
            const Metres p0 = offsetFrom(x, line[j], h);
            const Metres p1 = offsetFrom(x, line[j + 1], h);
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
void linesMeeting(const std::vector<LatLonRect>& rects, const LatLonRect& region, double metres,
                  std::vector<uint32_t>& out) {
    out.clear();
    if (rects.empty()) return;
    // cos falls away from the equator, so the smallest scale is at an edge of the region.
    const double smallest = std::min(metresPerDegreeLon(region.minLat), metresPerDegreeLon(region.maxLat));
    Allowance a = allowanceFor(metres, smallest);
    a.lon *= 1 + 1e-9;  // room for rounding in cos
    for (uint32_t i = 0; i < rects.size(); ++i) {
        const LatLonRect& r = rects[i];
        if (r.valid && region.valid &&
            (region.maxLat < r.minLat - a.lat || region.minLat > r.maxLat + a.lat ||
             region.maxLon < r.minLon - a.lon || region.minLon > r.maxLon + a.lon))
            continue;
        out.push_back(i);
    }
}

}  // namespace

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

bool inBarBox(const GeometryIndex& index, const LatLon& point) {
    const auto bars = static_cast<uint32_t>(index.geometry->bars.size());
    return inBarBoxOver(index, AllLines{bars}, point, metresPerDegreeLon(point.lat));
}

bool nearLines(const LatLon& point, const std::vector<Polyline>& lines, const std::vector<LatLonRect>& rects,
               const LatLonRect& overall, double tolerance) {
    return nearLinesOver(point, metresPerDegreeLon(point.lat), lines, rects, overall, tolerance,
                         AllLines{static_cast<uint32_t>(lines.size())});
}

bool nearLeadLine(const GeometryIndex& index, const LatLon& point) {
    return nearLines(point, index.geometry->leadLines, index.leadRects, index.leadOverall, LEAD_ON_TOLERANCE);
}

bool nearNetworkLine(const GeometryIndex& index, const LatLon& point) {
    return nearLines(point, index.geometry->networkLines, index.networkRects, index.networkOverall,
                     NETWORK_TOLERANCE);
}

void linesNear(const GeometryIndex& index, const LatLonRect& region, NearbyLines& out) {
    linesMeeting(index.barRects, region, index.boxMargin + 1, out.bars);
    linesMeeting(index.leadRects, region, LEAD_ON_TOLERANCE + 1, out.leads);
    linesMeeting(index.networkRects, region, NETWORK_TOLERANCE + 1, out.networks);
}

bool inBarBoxAmong(const GeometryIndex& index, const NearbyLines& nearby, const LatLon& point, double lonScale) {
    return inBarBoxOver(index, nearby.bars, point, lonScale);
}

bool nearLeadAmong(const GeometryIndex& index, const NearbyLines& nearby, const LatLon& point, double lonScale) {
    return nearLinesOver(point, lonScale, index.geometry->leadLines, index.leadRects, index.leadOverall,
                         LEAD_ON_TOLERANCE, nearby.leads);
}

bool nearNetworkAmong(const GeometryIndex& index, const NearbyLines& nearby, const LatLon& point, double lonScale) {
    return nearLinesOver(point, lonScale, index.geometry->networkLines, index.networkRects, index.networkOverall,
                         NETWORK_TOLERANCE, nearby.networks);
}
