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

// True when the point lies in the box of any bar segment.
bool inBarBox(const GeometryIndex& index, const LatLon& point);

// True when the point is at most `tolerance` metres from any segment of the lines.
bool nearLines(const LatLon& point, const std::vector<Polyline>& lines, const std::vector<LatLonRect>& rects,
               const LatLonRect& overall, double tolerance);

bool nearLeadLine(const GeometryIndex& index, const LatLon& point);
bool nearNetworkLine(const GeometryIndex& index, const LatLon& point);

// The bars, lead-on and network lines that a point inside `region` can be
// in or near; every other line's rectangle test would reject it anyway.
struct NearbyLines {
    std::vector<uint32_t> bars;
    std::vector<uint32_t> leads;
    std::vector<uint32_t> networks;
};
void linesNear(const GeometryIndex& index, const LatLonRect& region, NearbyLines& out);

// The same tests over those lines only, for a point inside the region, with
// its longitude scale (metresPerDegreeLon of its latitude) computed once.
bool inBarBoxAmong(const GeometryIndex& index, const NearbyLines& nearby, const LatLon& point, double lonScale);
bool nearLeadAmong(const GeometryIndex& index, const NearbyLines& nearby, const LatLon& point, double lonScale);
bool nearNetworkAmong(const GeometryIndex& index, const NearbyLines& nearby, const LatLon& point, double lonScale);
