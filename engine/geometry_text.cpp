#include "engine/geometry_text.h"

#include <map>

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace varonel {

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// A repeated key counts once, with its last value, as in a JSON document.
bool lastMember(const object& parent, std::string_view key, element& out) {
    bool found = false;
    for (auto field : parent) {
        if (field.key == key) {
            out = field.value;
            found = true;
        }
    }
    return found;
}

// The member when it is an array; a member of the wrong type counts as absent.
bool arrayMember(const object& parent, std::string_view key, array& out) {
    element value;
    return lastMember(parent, key, value) && value.get_array().get(out) == simdjson::SUCCESS;
}

bool isNumber(const element& value) {
    const element_type type = value.type();
    return type == element_type::INT64 || type == element_type::UINT64 || type == element_type::DOUBLE;
}

double numberOf(const element& value) {
    double number = 0;
    if (value.get_double().get(number) != simdjson::SUCCESS) return 0;
    return number;
}

// The first `wanted` entries of an array (fewer when it is shorter), and its size.
size_t firstEntries(const array& list, element* entries, size_t wanted) {
    size_t count = 0;
    for (element entry : list) {
        if (count < wanted) entries[count] = entry;
        ++count;
    }
    return count;
}

// False when a coordinate is not a number; malformed points are skipped.
bool readPolyline(const array& points, Polyline& out) {
    for (element point : points) {
        array pair;
        if (point.get_array().get(pair) != simdjson::SUCCESS) continue;
        element entries[2];
        if (firstEntries(pair, entries, 2) < 2) continue;
        if (!isNumber(entries[0]) || !isNumber(entries[1])) return false;
        out.push_back({numberOf(entries[0]), numberOf(entries[1])});
    }
    return true;
}

// Invalid boxes leave no gap: the next valid one describes the next segment.
std::vector<BarSegmentBox> readBoxes(const element* list) {
    std::vector<BarSegmentBox> boxes;
    array entries;
    if (!list || list->get_array().get(entries) != simdjson::SUCCESS) return boxes;
    for (element box : entries) {
        array values;
        if (box.get_array().get(values) != simdjson::SUCCESS) continue;
        element v[4];
        if (firstEntries(values, v, 4) < 4) continue;
        if (!isNumber(v[0]) || !isNumber(v[1]) || !isNumber(v[2]) || !isNumber(v[3])) continue;
        boxes.push_back({numberOf(v[0]), numberOf(v[1]), numberOf(v[2]), numberOf(v[3])});
    }
    return boxes;
}

bool readPolylines(const array* list, std::vector<Polyline>& out, const array* barx,
                   std::vector<std::vector<BarSegmentBox>>* boxesOut) {
    if (!list) return true;
    std::vector<element> boxLists;
    if (barx)
        for (element entry : *barx) boxLists.push_back(entry);
    size_t i = 0;
    for (element entry : *list) {
        const size_t index = i++;
        array points;
        if (entry.get_array().get(points) != simdjson::SUCCESS) continue;
        Polyline line;
        if (!readPolyline(points, line)) return false;
        if (line.size() < 2) continue;
        out.push_back(std::move(line));
        if (boxesOut) boxesOut->push_back(readBoxes(index < boxLists.size() ? &boxLists[index] : nullptr));
    }
    return true;
}

bool readGeometry(const object& value, AirportGeometry& out) {
    array bars;
    array barx;
    array lead;
    const bool hasBars = arrayMember(value, "bars", bars);
    const bool hasBarx = arrayMember(value, "barx", barx);
    const bool hasLead = arrayMember(value, "lead", lead);
    return readPolylines(hasBars ? &bars : nullptr, out.bars, hasBarx ? &barx : nullptr, &out.barBoxes) &&
           readPolylines(hasLead ? &lead : nullptr, out.leadLines, nullptr, nullptr);
}

bool hasLines(const AirportGeometry& geometry) { return !geometry.bars.empty() || !geometry.leadLines.empty(); }

// Members of an object, a repeated key by its last value, in key order.
std::map<std::string_view, element> membersOf(const object& parent) {
    std::map<std::string_view, element> members;
    for (auto field : parent) members[field.key] = field.value;
    return members;
}

bool readAirport(const element& value, AirportGeometry& airport) {
    object fields;
    if (value.get_object().get(fields) != simdjson::SUCCESS || !readGeometry(fields, airport)) return false;
    element variants;
    object variantObject;
    if (!lastMember(fields, "variants", variants) || variants.get_object().get(variantObject) != simdjson::SUCCESS)
        return true;
    for (const auto& [publisher, entry] : membersOf(variantObject)) {
        object variantFields;
        if (entry.get_object().get(variantFields) != simdjson::SUCCESS) return false;
        AirportGeometry variant;
        if (!readGeometry(variantFields, variant)) return false;
        if (hasLines(variant)) airport.variants[std::string(publisher)] = std::move(variant);
    }
    return true;
}

bool readDocument(const element& document, GeometryDb& out) {
    object root;
    if (document.get_object().get(root) != simdjson::SUCCESS) return false;
    element airports;
    if (!lastMember(root, "airports", airports)) return false;
    GeometryDb db;
    element rev;
    if (lastMember(root, "rev", rev)) {
        std::string_view text;
        if (rev.get_string().get(text) != simdjson::SUCCESS) return false;
        db.revision.assign(text);
    }
    object airportObject;
    if (airports.get_object().get(airportObject) != simdjson::SUCCESS) return false;
    for (const auto& [identifier, value] : membersOf(airportObject)) {
        AirportGeometry airport;
        if (!readAirport(value, airport)) return false;
        if (!hasLines(airport) && airport.variants.empty()) continue;
        db.barCount += airport.bars.size();
        db.leadCount += static_cast<int64_t>(airport.leadLines.size());
        db.variantCount += static_cast<int32_t>(airport.variants.size());
        db.airports.emplace_hint(db.airports.end(), std::string(identifier), std::move(airport));
    }
    if (db.airports.empty()) return false;
    out = std::move(db);
    return true;
}

}  // namespace

GeometryTextResult readGeometryText(const std::string& text, GeometryDb& out) {
    try {
        simdjson::dom::parser parser;
        element document;
        // The parser reads a few bytes past the end; a string's spare capacity
        // is its own memory, so no copy is needed when there is enough of it.
        const bool copy = text.capacity() - text.size() < simdjson::SIMDJSON_PADDING;
        if (parser.parse(text.data(), text.size(), copy).get(document) == simdjson::SUCCESS)
            return readDocument(document, out) ? GeometryTextResult::READ : GeometryTextResult::NO_AIRPORTS;
        // What the fast parser turns down (integers beyond 64 bits, numbers
        // beyond a double's range, very deep nesting) the general one may
        // still read: it has the last word.
        nlohmann::json general = nlohmann::json::parse(text, nullptr, false);
        if (general.is_discarded()) return GeometryTextResult::NOT_JSON;
        return readGeometryDb(general, out) ? GeometryTextResult::READ : GeometryTextResult::NO_AIRPORTS;
    } catch (...) {
        return GeometryTextResult::NO_AIRPORTS;
    }
}

}  // namespace varonel
