/*
 * Checks the point tests of a geometry index built from an airport's lines: nearness to lead-on
 * and network lines within an eight-metre reach, and membership in the boxes drawn around bar
 * segments. Each test builds an AirportGeometry in metres east and north and indexes it with
 * buildGeometryIndex. It then probes labelled points placed just inside or just outside a limit,
 * so a reach that is off in either direction fails with the case's label.
 */
#include "engine/geometry_index.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace varonel {

namespace {

// One probe: a label printed on failure, a position in metres east and north, and whether the
// index should accept it.
struct PointCase {
    const char* what;
    double east;
    double north;
    bool expected;
};

// Indexes the geometry once and checks inBarBox for every case against that one index.
void expectBarBox(const AirportGeometry& geometry, const std::vector<PointCase>& cases) {
    GeometryIndex index = buildGeometryIndex(geometry);
    for (const PointCase& c : cases) EXPECT_EQ(inBarBox(index, at(c.east, c.north)), c.expected) << c.what;
}

}  // namespace

TEST(GeometryIndex, APointIsAlongALineUpToItsToleranceOfEightMetres) {
    AirportGeometry geometry;
    geometry.leadLines = {line({{-50, 0}, {50, 0}})};
    geometry.networkLines = {line({{-50, 100}, {0, 100}, {0, 200}})};
    GeometryIndex index = buildGeometryIndex(geometry);
    // The line runs from 50 m west to 50 m east along north 0, so 57.9 m east is 7.9 m past its
    // end and still counts: reach is measured around the end point as well as beside the line.
    const PointCase lead[] = {{"7.9 m beside", 0, 7.9, true},        {"8.1 m beside", 0, 8.1, false},
                              {"7.9 m beyond the end", 57.9, 0, true}, {"8.1 m beyond the end", 58.1, 0, false},
                              {"7.9 m below", 10, -7.9, true},       {"far away", 5000, 5000, false}};
    for (const PointCase& c : lead) EXPECT_EQ(nearLeadLine(index, at(c.east, c.north)), c.expected) << c.what;
    // The corner probe at 6 east, 106 north is about 8.5 m from the corner but 6 m from the second
    // segment, so every segment is tried. The start probe is 5.8 m west and 5.8 m south of the
    // start, about 8.2 m away. The origin is on the lead-on line but on no network line, so the
    // two sets are kept apart.
    const PointCase network[] = {{"beside the second segment", 7.9, 150, true},
                                 {"past the corner", 6, 106, true},
                                 {"8.2 m past the start", -55.8, 94.2, false},
                                 {"on the lead-on line", 0, 0, false}};
    for (const PointCase& c : network) EXPECT_EQ(nearNetworkLine(index, at(c.east, c.north)), c.expected) << c.what;
    // An empty geometry finds nothing near any point.
    EXPECT_FALSE(nearLeadLine(buildGeometryIndex(AirportGeometry{}), at(0, 0)));
}

TEST(GeometryIndex, TheDefaultBarBoxReachesFiveMetresBeyondTheEndsAndEightToEachSide) {
    AirportGeometry geometry;
    geometry.bars = {line({{-10, 0}, {10, 0}})};
    // The bar spans 10 m west to 10 m east, so the box runs from 15 west to 15 east and 8 m north
    // and south. The corner probe is about 9.3 m from the bar's end point yet inside, so the box
    // is a rectangle with square corners.
    expectBarBox(geometry, {{"4 m beyond the end", 14, 0, true},
                            {"6 m beyond the end", 16, 0, false},
                            {"4 m before the start", -14, 0, true},
                            {"8 m to the side", 0, 8, true},
                            {"8.5 m to the side", 0, 8.5, false},
                            {"8 m to the other side", 0, -8, true},
                            {"a corner of the box", 14.9, -7.9, true}});
}

TEST(GeometryIndex, ABarBoxHasItsOwnReachOnEachSide) {
    AirportGeometry geometry;
    // Heading east, so the right-hand side is south.
    geometry.bars = {line({{-10, 0}, {10, 0}, {10, 300}})};
    // One box list for the one bar, with a box only for its first segment. Read against the
    // probes, it reaches 0 back, 0 forward, 2 to the left and 20 to the right.
    geometry.barBoxes = {{{0, 0, 2, 20}}};
    expectBarBox(geometry, {{"10 m to the right", 0, -10, true},
                            {"10 m to the left", 0, 10, false},
                            {"1 m before the start with no reach back", -11, -5, false},
                            {"the second segment falls back to the default box", 5, 150, true},
                            {"9 m beside the second segment", 19, 150, false}});

    // Boxes count only when every bar has its list.
    geometry.bars.push_back(line({{500, 0}, {600, 0}}));
    // Now the added bar has no box list, so the default box applies everywhere, and the probe 10 m
    // to the right falls outside the 8 m default.
    expectBarBox(geometry, {{"10 m to the right, default box", 0, -10, false}, {"7.9 m to the left", 0, 7.9, true}});
}

// The boxes reach far beyond the bar's own points, so a rectangle built from those points alone
// would wrongly reject the probes 290 m to the right.
TEST(GeometryIndex, AWideBoxIsNotCutShortByTheRectangles) {
    AirportGeometry geometry;
    geometry.bars = {line({{-10, 0}, {10, 0}}), line({{1000, 1000}, {1010, 1000}})};
    // The second bar's empty list keeps one list per bar, so the first bar's box, 50 m back, 60 m
    // forward and 300 m right, is in force.
    geometry.barBoxes = {{{50, 60, 2, 300}}, {}};
    expectBarBox(geometry, {{"290 m to the right", 0, -290, true},
                            {"55 m beyond the end", 65, -10, true},
                            {"45 m before the start", -55, -10, true},
                            {"310 m to the right", 0, -310, false}});
}

TEST(GeometryIndex, AZeroLengthBarSegmentCoversNothing) {
    AirportGeometry geometry;
    // Both ends coincide, and even the point they share lies outside the box.
    geometry.bars = {line({{0, 0}, {0, 0}})};
    expectBarBox(geometry, {{"on the point itself", 0, 0, false}});
}

}  // namespace varonel
