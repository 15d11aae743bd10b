#pragma once
// The light geometry the server publishes per airport: stop bars with their
// boxes, lead-on lines and per-publisher variants, read from its JSON form.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/apt_dat.h"

namespace varonel {

// At least two points once read.
using Polyline = std::vector<LatLon>;

// Metres: how far the box of one bar segment reaches back beyond its start,
// beyond its end, and to the left and right looking from start to end.
struct BarSegmentBox {
    double before = 0;
    double after = 0;
    double left = 0;
    double right = 0;
};

struct AirportGeometry {
    std::vector<Polyline> bars;
    std::vector<std::vector<BarSegmentBox>> barBoxes;  // one list per bar, same order
    std::vector<Polyline> leadLines;
    std::vector<Polyline> networkLines;  // never from the database; the pass fills it per file
    std::map<std::string, AirportGeometry> variants;  // publisher name -> geometry (no variants inside)
};

struct GeometryDb {
    std::map<std::string, AirportGeometry> airports;
    std::string revision;
    uint64_t barCount = 0;
    int64_t leadCount = 0;
    int32_t variantCount = 0;
};

// Fills bars, barBoxes and leadLines of one airport or variant object; false
// when a coordinate is not a number (the whole document is then unreadable).
bool readAirportGeometry(const nlohmann::json& object, AirportGeometry& out);

// True when the document is readable and keeps at least one airport. Never
// throws; on failure `out` is left as it was.
bool readGeometryDb(const nlohmann::json& document, GeometryDb& out);

}  // namespace varonel
