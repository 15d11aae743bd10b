#pragma once
// Per-airport index of the light geometry and the point tests the cutter and
// the run extraction share: in a stop bar's box, near a lead-on or network
// line. The rectangles only let most tests end early; they never change a
// result.
#include <cstdint>
#include <vector>

#include "engine/apt_dat.h"
#include "engine/geometry_db.h"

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

LatLonRect rectOf(const std::vector<LatLon>& points);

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

// The bars, lead-on and network lines that a point inside `region` can be
// in or near; every other line's rectangle test would reject it anyway. The
// reaches are the widest any point of the region gets.
struct NearbyLines {
    std::vector<uint32_t> bars;
    std::vector<uint32_t> leads;
    std::vector<uint32_t> networks;
    Reach barReach;
    Reach leadReach;
    Reach networkReach;
};
void linesNear(const GeometryIndex& index, const LatLonRect& region, NearbyLines& out);

// A point of that region. Its longitude scale costs a cosine, so it is
// worked out only once some line comes near enough to need it.
struct ProbePoint {
    LatLon at;
    double scale = 0;
    bool scaleKnown = false;
    double lonScale();
};

// inBarBox, and nearLines on the lead-on and network lines, over the nearby lines only.
bool inBarBoxAmong(const GeometryIndex& index, const NearbyLines& nearby, ProbePoint& point);
bool nearLeadAmong(const GeometryIndex& index, const NearbyLines& nearby, ProbePoint& point);
bool nearNetworkAmong(const GeometryIndex& index, const NearbyLines& nearby, ProbePoint& point);
