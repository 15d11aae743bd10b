// The geometry document reader and the per-airport index with its point
// tests, on a document as the server might send it.
#include <nlohmann/json.hpp>

#include "engine/geometry_db.h"
#include "engine/geometry_index.h"

using namespace varonel;

namespace {

// Builds one airport's index and queries it at points from its own bars and lead-on lines and at
// the midpoint of each consecutive pair, so the tests fall on the geometry and between its points;
// the answers are discarded, only a crash or sanitizer report counts.
void probe(const AirportGeometry& geometry) {
    const GeometryIndex index = buildGeometryIndex(geometry);
    std::vector<LatLon> points;
    for (const auto* lines : {&geometry.bars, &geometry.leadLines})
        for (const Polyline& line : *lines)
            for (size_t i = 0; i < line.size() && points.size() < 64; ++i) {
                points.push_back(line[i]);
                if (i > 0) points.push_back(midpoint(line[i - 1], line[i]));
            }
    for (const LatLon& point : points) {
        inBarBox(index, point);
        nearLeadLine(index, point);
        // A square reaching 0.001 degrees to each side of the point; both Among tests then get the
        // list linesNear filled for it.
        LatLonRect region{point.lat - 0.001, point.lat + 0.001, point.lon - 0.001, point.lon + 0.001, true};
        NearbyLines nearby;
        linesNear(index, region, nearby);
        ProbePoint at{point};
        inBarBoxAmong(index, nearby, at);
        nearLeadAmong(index, nearby, at);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const nlohmann::json document =
        nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) return 0;
    GeometryDb db;
    if (!readGeometryDb(document, db)) return 0;
    size_t probed = 0;
    for (const auto& [identifier, geometry] : db.airports) {
        // Only the first 16 airports, each with all its variants, keep one run short on a large
        // document.
        if (++probed > 16) break;
        probe(geometry);
        for (const auto& [publisher, variant] : geometry.variants) probe(variant);
    }
    return 0;
}
