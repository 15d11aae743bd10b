#pragma once
// One airport drawn as a cut leaves it: a plain list of shapes in metres
// around the airport's centre (east and north, equirectangular, so shapes
// are true). The SVG writer and the window both render this list, so the two
// always show the same thing.
#include <string>
#include <vector>

#include "engine/apt_dat.h"
#include "engine/geometry_db.h"

namespace varonel {

// The kinds of shape, in the order they are drawn (the later on top).
enum class ShapeKind { LIT, DARK, PUT_BACK, NETWORK, LEAD_ON, BAR_BOX, BAR, LABEL };
inline constexpr int SHAPE_KINDS = 8;

// How each kind is drawn, for every renderer and its legend.
struct ShapeLook {
    const char* key;   // a short name, such as the SVG's class
    const char* name;  // the legend's text
    unsigned rgb;      // 0xRRGGBB
    double width;      // stroke width in pixels
    bool dashed;
};
const ShapeLook& shapeLook(ShapeKind kind);

struct PicturePoint {
    double x = 0;  // metres east of the centre
    double y = 0;  // metres north of the centre
};

struct Shape {
    ShapeKind kind = ShapeKind::LIT;
    std::vector<PicturePoint> points;  // a line, or a polygon's corners (BAR_BOX); LABEL: its place
    std::string text;                  // LABEL only
};

struct AirportPicture {
    std::string airport;
    LatLon centre;
    std::vector<Shape> shapes;  // drawn in order
    // The rectangle that holds every shape, in metres.
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;
};

// Draws the airport block (header line first) with the geometry its file's
// cut uses: each taxiway light feature's segments (curves sampled as the cut
// samples them) lit or dark as the cut decides, the runs recorded for the
// plugin to light again, and over them the network, lead-on lines, bar boxes
// and bars.
AirportPicture drawAirport(const std::string& airport, const std::vector<std::string>& blockLines,
                           const AirportGeometry& geometry);

// `point` in metres around `centre`.
PicturePoint projectPoint(const LatLon& point, const LatLon& centre);

// A scale bar's length: the longest of 1, 2 or 5 times a power of ten metres
// no longer than `most` (1 m at the least).
double scaleBarMetres(double most);

}  // namespace varonel
