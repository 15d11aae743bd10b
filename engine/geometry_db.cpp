/*
 * Reads the published light geometry from an already parsed nlohmann JSON value into a GeometryDb.
 * readGeometryDb walks the "airports" object and reads each airport's "bars", "barx" and "lead"
 * arrays through readAirportGeometry. It then reads the airport's "variants" object the same way,
 * keeping a variant only when it has bars or lead lines. Malformed points, lines, boxes and
 * wrongly typed members are skipped, but a non-numeric coordinate or a non-object variant fails
 * the whole document. Counts are summed over kept airports only.
 */
#include "engine/geometry_db.h"

#include <nlohmann/json.hpp>

namespace varonel {

namespace {

using nlohmann::json;

// The member when it has the wanted type; a member of the wrong type counts as absent.
const json* arrayMember(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_array() ? &*it : nullptr;
}

// False when a coordinate is not a number; malformed points are skipped.
bool readPolyline(const json& element, Polyline& out) {
    for (const json& point : element) {
        if (!point.is_array() || point.size() < 2) continue;
        const json& lat = point[0];
        const json& lon = point[1];
        if (!lat.is_number() || !lon.is_number()) return false;
        out.push_back({lat.get<double>(), lon.get<double>()});
    }
    return true;
}

// Invalid boxes leave no gap: the next valid one describes the next segment.
std::vector<BarSegmentBox> readBoxes(const json* barx, size_t barIndex) {
    std::vector<BarSegmentBox> boxes;
    if (!barx || barIndex >= barx->size()) return boxes;
    const json& list = (*barx)[barIndex];
    if (!list.is_array()) return boxes;
    for (const json& box : list) {
        if (!box.is_array() || box.size() < 4) continue;
        if (!box[0].is_number() || !box[1].is_number() || !box[2].is_number() || !box[3].is_number()) continue;
        boxes.push_back({box[0].get<double>(), box[1].get<double>(), box[2].get<double>(), box[3].get<double>()});
    }
    return boxes;
}

bool readPolylines(const json* list, std::vector<Polyline>& out, const json* barx,
                   std::vector<std::vector<BarSegmentBox>>* boxesOut) {
    if (!list) return true;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& element = (*list)[i];
        if (!element.is_array()) continue;
        Polyline line;
        if (!readPolyline(element, line)) return false;
        // Lines left with fewer than two points are dropped, which keeps the Polyline rule of at
        // least two points.
        if (line.size() < 2) continue;
        out.push_back(std::move(line));
        // Boxes are looked up by i, the bar's position in the raw array, so a skipped element does
        // not shift later bars onto another bar's box list; barBoxes keeps one entry per kept bar.
        if (boxesOut) boxesOut->push_back(readBoxes(barx, i));
    }
    return true;
}

bool hasLines(const AirportGeometry& geometry) { return !geometry.bars.empty() || !geometry.leadLines.empty(); }

bool readAirport(const json& value, AirportGeometry& airport) {
    if (!value.is_object() || !readAirportGeometry(value, airport)) return false;
    auto variants = value.find("variants");
    // A missing or non-object "variants" member is ignored; only a variant entry that is not an
    // object fails the airport.
    if (variants == value.end() || !variants->is_object()) return true;
    for (auto it = variants->begin(); it != variants->end(); ++it) {
        if (!it.value().is_object()) return false;
        AirportGeometry variant;
        if (!readAirportGeometry(it.value(), variant)) return false;
        if (hasLines(variant)) airport.variants[it.key()] = std::move(variant);
    }
    return true;
}

}  // namespace

bool readAirportGeometry(const nlohmann::json& object, AirportGeometry& out) {
    try {
        return readPolylines(arrayMember(object, "bars"), out.bars, arrayMember(object, "barx"), &out.barBoxes) &&
               readPolylines(arrayMember(object, "lead"), out.leadLines, nullptr, nullptr);
    } catch (const json::exception&) {
        return false;
    }
}

bool readGeometryDb(const nlohmann::json& document, GeometryDb& out) {
    try {
        if (!document.is_object()) return false;
        auto airports = document.find("airports");
        if (airports == document.end()) return false;
        // Everything is built in a local db first, so every early false leaves `out` untouched.
        GeometryDb db;
        auto rev = document.find("rev");
        if (rev != document.end()) {
            if (!rev->is_string()) return false;
            db.revision = rev->get<std::string>();
        }
        if (!airports->is_object()) return false;
        for (auto it = airports->begin(); it != airports->end(); ++it) {
            AirportGeometry airport;
            if (!readAirport(it.value(), airport)) return false;
            // hasLines ignores variants, so an airport with no lines of its own is still kept when
            // any variant survived.
            if (!hasLines(airport) && airport.variants.empty()) continue;
            db.barCount += airport.bars.size();
            db.leadCount += static_cast<int64_t>(airport.leadLines.size());
            db.variantCount += static_cast<int32_t>(airport.variants.size());
            db.airports[it.key()] = std::move(airport);
        }
        // A well-formed document whose airports were all filtered out is still refused.
        if (db.airports.empty()) return false;
        out = std::move(db);
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

}  // namespace varonel
