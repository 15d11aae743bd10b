// The picture of an airport: the shape list the SVG and the window draw.
#include "engine/airport_picture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/light_cut.h"
#include "engine/picture_svg.h"

namespace varonel {

namespace {

// A small hand-made airport: one stop bar, one lead-on line and one network
// line, each with a taxiway light feature on it, one feature half along the
// lead-on line and one far from everything.
const std::vector<std::string> BLOCK = {
    "1 1900 0 0 XTST Test field", "120 stop bar lights", "111 47.0000 11.0100 1 103",
    "115 47.0000 11.0102",        "120 lead-on",         "111 47.0010 11.0000 1 101",
    "115 47.0010 11.0010",        "120 network only",    "111 47.0020 11.0000 1 101",
    "115 47.0020 11.0010",        "120 half along",      "111 47.0010 11.0010 1 101",
    "111 47.0010 11.0020 1 101",  "115 47.0010 11.0030", "120 untouched",
    "111 47.0030 11.0000 1 101",  "115 47.0030 11.0010", "120 painted only",
    "111 47.0040 11.0000 1",      "115 47.0040 11.0010",
};

AirportGeometry testGeometry() {
    AirportGeometry geometry;
    geometry.bars = {{{47.0, 11.0100}, {47.0, 11.0102}}};
    geometry.leadLines = {{{47.001, 11.000}, {47.001, 11.0018}}};
    geometry.networkLines = {{{47.002, 11.000}, {47.002, 11.001}}};
    return geometry;
}

bool samePlace(const PicturePoint& a, const PicturePoint& b) {
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
}

// The kind of the shape that runs from a to b among the lights; LABEL when none does.
ShapeKind lightKindBetween(const AirportPicture& picture, LatLon a, LatLon b) {
    const PicturePoint p = projectPoint(a, picture.centre);
    const PicturePoint q = projectPoint(b, picture.centre);
    for (const Shape& shape : picture.shapes) {
        if (shape.kind != ShapeKind::LIT && shape.kind != ShapeKind::DARK) continue;
        for (size_t i = 0; i + 1 < shape.points.size(); ++i)
            if (samePlace(shape.points[i], p) && samePlace(shape.points[i + 1], q)) return shape.kind;
    }
    return ShapeKind::LABEL;
}

// Whether the cut's output keeps a light on the node row at `a` that starts a segment.
bool cutKeepsLightAt(const std::vector<std::string>& cutLines, const std::string& coordinates) {
    for (const std::string& line : cutLines)
        if (line.rfind("111 " + coordinates, 0) == 0) return line.ends_with(" 101") || line.ends_with(" 103");
    ADD_FAILURE() << "no node row at " << coordinates;
    return false;
}

size_t countOf(const AirportPicture& picture, ShapeKind kind) {
    size_t n = 0;
    for (const Shape& shape : picture.shapes) n += shape.kind == kind;
    return n;
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(AirportPicture, ShowsDarkExactlyTheSegmentsTheCutDarkens) {
    const AirportPicture picture = drawAirport("XTST", BLOCK, testGeometry());
    std::vector<std::string> cutLines = BLOCK;
    int exclusions = 0;
    ASSERT_TRUE(cutAirportLines(cutLines, buildGeometryIndex(testGeometry()), exclusions));

    struct Case {
        const char* what;
        LatLon from;
        LatLon to;
        std::string row;  // the node row's coordinates in the block
        ShapeKind kind;
    };
    const Case cases[] = {
        {"inside a stop bar's box", {47.0, 11.0100}, {47.0, 11.0102}, "47.0000 11.0100", ShapeKind::DARK},
        {"along a lead-on line", {47.001, 11.000}, {47.001, 11.001}, "47.0010 11.0000", ShapeKind::DARK},
        {"along the network only", {47.002, 11.000}, {47.002, 11.001}, "47.0020 11.0000", ShapeKind::DARK},
        {"half along a lead-on line", {47.001, 11.001}, {47.001, 11.002}, "47.0010 11.0010", ShapeKind::DARK},
        {"past the end of a lead-on line", {47.001, 11.002}, {47.001, 11.003}, "47.0010 11.0020", ShapeKind::LIT},
        {"untouched", {47.003, 11.000}, {47.003, 11.001}, "47.0030 11.0000", ShapeKind::LIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lightKindBetween(picture, c.from, c.to), c.kind);
        EXPECT_EQ(cutKeepsLightAt(cutLines, c.row), c.kind == ShapeKind::LIT);
    }
    // A feature without lights is not drawn as one.
    EXPECT_EQ(lightKindBetween(picture, {47.004, 11.000}, {47.004, 11.001}), ShapeKind::LABEL);
}

TEST(AirportPicture, DrawsTheRunsForThePluginAndTheLinesThatDecidedThem) {
    const AirportPicture picture = drawAirport("XTST", BLOCK, testGeometry());
    EXPECT_EQ(countOf(picture, ShapeKind::PUT_BACK), 4u);  // bar, lead-on, network, and half of one
    EXPECT_EQ(countOf(picture, ShapeKind::BAR), 1u);
    EXPECT_EQ(countOf(picture, ShapeKind::BAR_BOX), 1u);
    EXPECT_EQ(countOf(picture, ShapeKind::LEAD_ON), 1u);
    EXPECT_EQ(countOf(picture, ShapeKind::NETWORK), 1u);
    ASSERT_FALSE(picture.shapes.empty());
    EXPECT_EQ(picture.shapes.back().text, "XTST");
    // North up and true to scale: 0.001 degrees of latitude is 111.32 m.
    const PicturePoint south = projectPoint({47.001, 11.0}, picture.centre);
    const PicturePoint north = projectPoint({47.002, 11.0}, picture.centre);
    EXPECT_NEAR(north.y - south.y, 111.32, 1e-6);
}

TEST(AirportPicture, WithoutGeometryEveryLightStaysLit) {
    const AirportPicture picture = drawAirport("XTST", BLOCK, AirportGeometry{});
    EXPECT_EQ(countOf(picture, ShapeKind::DARK), 0u);
    EXPECT_EQ(countOf(picture, ShapeKind::PUT_BACK), 0u);
    EXPECT_EQ(countOf(picture, ShapeKind::LIT), 5u);
}

TEST(PictureSvg, HoldsOneElementPerShapeAndALegendEntryPerKind) {
    const AirportPicture picture = drawAirport("X&Y", BLOCK, testGeometry());
    const std::string svg = pictureSvg(picture);
    EXPECT_EQ(countOf(svg, "class=\"dark\""), countOf(picture, ShapeKind::DARK));
    EXPECT_EQ(countOf(svg, "class=\"lit\""), countOf(picture, ShapeKind::LIT));
    EXPECT_EQ(countOf(svg, "class=\"bar-box\""), 1u);
    for (int k = 0; k < SHAPE_KINDS; ++k) {
        const std::string name = shapeLook(static_cast<ShapeKind>(k)).name;
        if (name.empty()) continue;
        EXPECT_EQ(countOf(svg, ">" + name + "</text>"), 1u) << name;  // the legend
    }
    EXPECT_NE(svg.find(">X&amp;Y</text>"), std::string::npos);
    EXPECT_NE(svg.find(" m</text>"), std::string::npos);  // the scale bar
}

}  // namespace varonel
