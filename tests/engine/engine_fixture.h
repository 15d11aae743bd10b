#pragma once
// Hand-made airport pieces placed in metres around one reference point, so a
// test reads as distances ("8.1 m beside the lead-on line").
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/apt_dat.h"
#include "engine/geometry_db.h"

namespace varonel {

constexpr LatLon ORIGIN{47.0, 8.0};

// The point `east` and `north` metres from ORIGIN in the engine's metric.
inline LatLon at(double east, double north) {
    return {ORIGIN.lat + north / METRES_PER_DEGREE, ORIGIN.lon + east / metresPerDegreeLon(ORIGIN.lat)};
}

inline Polyline line(std::vector<std::pair<double, double>> points) {
    Polyline out;
    for (auto [east, north] : points) out.push_back(at(east, north));
    return out;
}

// "lat lon" of a point, written with enough digits to keep centimetres.
inline std::string coords(double east, double north) {
    LatLon p = at(east, north);
    char text[64];
    std::snprintf(text, sizeof text, "%.10f %.10f", p.lat, p.lon);
    return text;
}

// A node row: code, position, then the attribute text (may be empty).
inline std::string nodeRow(const std::string& code, double east, double north, const std::string& attributes = "") {
    std::string row = code + " " + coords(east, north);
    return attributes.empty() ? row : row + " " + attributes;
}

// A Bezier node row with its control point.
inline std::string curveRow(const std::string& code, double east, double north, double controlEast,
                            double controlNorth, const std::string& attributes = "") {
    return nodeRow(code, east, north, coords(controlEast, controlNorth) + (attributes.empty() ? "" : " " + attributes));
}

}  // namespace varonel
