#pragma once
// Per-airport index of the light geometry and the point tests the cutter and
// the run extraction share: in a stop bar's box, near a lead-on or network
// line. The rectangles only let most tests end early; they never change a
// result.
#include <cstdint>
#include <vector>

#include "engine/apt_dat.h"
#include "engine/geometry_db.h"

namespace varonel {

// Distances in metres, fixed in the program.
constexpr double LEAD_ON_TOLERANCE = 8;
constexpr double BAR_BOX_END_EXTENSION = 5;
constexpr double BAR_BOX_HALF_WIDTH = 8;
constexpr double NETWORK_TOLERANCE = 8;

// Latitude/longitude rectangle of a line's points; invalid when it has none.
struct LatLonRect {
    double minLat = 0;
    double maxLat = 0;
    double minLon = 0;
    double maxLon = 0;
    bool valid = false;
};

struct GeometryIndex {
    const AirportGeometry* geometry = nullptr;  // must outlive the index
    bool useBarBoxes = false;  // the airport has bars and one box list per bar
    std::vector<LatLonRect> barRects;
    LatLonRect barsOverall;
    double boxMargin = 0;  // metres: no bar box reaches farther from its segment
    std::vector<LatLonRect> leadRects;
    LatLonRect leadOverall;
    std::vector<LatLonRect> networkRects;
    LatLonRect networkOverall;
};

GeometryIndex buildGeometryIndex(const AirportGeometry& geometry);
// The same into an index whose buffers are reused.
void buildGeometryIndex(const AirportGeometry& geometry, GeometryIndex& index);

LatLonRect rectOf(const std::vector<LatLon>& points);

// The box of segment `segment` of bar `bar`: the published one, else the default.
const BarSegmentBox& barSegmentBox(const GeometryIndex& index, size_t bar, size_t segment);

// True when the point lies in the box of any bar segment.
bool inBarBox(const GeometryIndex& index, const LatLon& point);

// True when the point is at most `tolerance` metres from any segment of the lines.
bool nearLines(const LatLon& point, const std::vector<Polyline>& lines, const std::vector<LatLonRect>& rects,
               const LatLonRect& overall, double tolerance);

bool nearLeadLine(const GeometryIndex& index, const LatLon& point);
bool nearNetworkLine(const GeometryIndex& index, const LatLon& point);

// How far, in degrees, a rectangle is widened so that no point within the
// test distance of it falls outside.
struct Reach {
    double lat = 0;
    double lon = 0;
};

// One segment (points `segment` and `segment + 1`) of line `line`, with the
// segment's rectangle widened by the widest reach any point of a region gets:
// a point of the region outside `area` is neither in nor near the segment.
// The area is invalid (keeps every point) when the line has no rectangle.
struct NearSegment {
    LatLonRect area;
    uint32_t line = 0;
    uint32_t segment = 0;
};

// The segments of the bars, lead-on and network lines that a point inside
// `region` can be in or near; every other segment's rectangle test would
// reject it anyway. A point is then tested against these alone, most of them
// with one rectangle test and no cosine.
struct NearbyLines {
    std::vector<NearSegment> bars;
    std::vector<NearSegment> leads;
    std::vector<NearSegment> networks;
    std::vector<uint32_t> lines;  // scratch
};
void linesNear(const GeometryIndex& index, const LatLonRect& region, NearbyLines& out);

// A point of that region. Its longitude scale costs a cosine, so it is
// worked out only once some segment comes near enough to need it.
struct ProbePoint {
    LatLon at;
    double scale = 0;
    bool scaleKnown = false;
    double lonScale();
};

// inBarBox, and nearLines on the lead-on and network lines, over the nearby segments only.
bool inBarBoxAmong(const GeometryIndex& index, const NearbyLines& nearby, ProbePoint& point);
bool nearLeadAmong(const GeometryIndex& index, const NearbyLines& nearby, ProbePoint& point);
bool nearNetworkAmong(const GeometryIndex& index, const NearbyLines& nearby, ProbePoint& point);

}  // namespace varonel
