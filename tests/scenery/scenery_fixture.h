#pragma once
// Small apt.dat texts and the geometry that cuts them, for the scenery tests.
#include <string>

#include "engine/airport_cutter.h"

namespace varonel {

// One airport block whose taxiway feature has lit nodes along latitude `lat`.
inline std::string litAirport(const std::string& identifier, double lat, const std::string& eol = "\n") {
    std::string l = std::to_string(lat);
    return "1 100 0 0 " + identifier + " Field " + identifier + eol + "1302 icao_code " + identifier + eol +
           "120 Taxiway A" + eol + "111 " + l + " 8.0000 1 101" + eol + "111 " + l + " 8.0010 1 101" + eol + "115 " +
           l + " 8.0020 1 101" + eol;
}

inline std::string aptDatText(const std::string& blocks, const std::string& eol = "\n") {
    return "I" + eol + "1200 Generated for a test" + eol + eol + blocks + "99" + eol + "left after the end" + eol;
}

// Geometry whose lead-on line runs along the lit feature of litAirport(…, lat).
inline AirportGeometry leadAlong(double lat) { return AirportGeometry{{}, {}, {{{lat, 7.9995}, {lat, 8.0025}}}, {}, {}}; }

// Geometry with a lead-on line far away from every feature: claimed, nothing taken.
inline AirportGeometry leadElsewhere() { return leadAlong(10.0); }

}  // namespace varonel
