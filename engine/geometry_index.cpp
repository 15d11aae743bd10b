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

constexpr BarSegmentBox DEFAULT_BOX{BAR_BOX_END_EXTENSION, BAR_BOX_END_EXTENSION, BAR_BOX_HALF_WIDTH,
                                    BAR_BOX_HALF_WIDTH};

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

bool inBarBox(const GeometryIndex& index, const LatLon& x) {
    const AirportGeometry& geometry = *index.geometry;
    if (geometry.bars.empty()) return false;
    const double h = metresPerDegreeLon(x.lat);
    const Allowance allowance = allowanceFor(index.boxMargin + 1, h);
    if (outside(index.barsOverall, x, allowance)) return false;
    for (size_t i = 0; i < geometry.bars.size(); ++i) {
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

bool nearLines(const LatLon& x, const std::vector<Polyline>& lines, const std::vector<LatLonRect>& rects,
               const LatLonRect& overall, double tolerance) {
    if (lines.empty()) return false;
    const double h = metresPerDegreeLon(x.lat);
    const Allowance allowance = allowanceFor(tolerance + 1, h);
    if (outside(overall, x, allowance)) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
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
            if (std::hypot(p0.east + t * dEast, p0.north + t * dNorth) <= tolerance) return true;
        }
    }
    return false;
}

bool nearLeadLine(const GeometryIndex& index, const LatLon& point) {
    return nearLines(point, index.geometry->leadLines, index.leadRects, index.leadOverall, LEAD_ON_TOLERANCE);
}

bool nearNetworkLine(const GeometryIndex& index, const LatLon& point) {
    return nearLines(point, index.geometry->networkLines, index.networkRects, index.networkOverall,
                     NETWORK_TOLERANCE);
}
