/*
 * Exercises cutAirportLines, which rewrites the rows of one airport block in place. Inside each
 * feature that starts with a 120 row, it drops light codes such as 101, 103 and 105 from node rows
 * along a lead-on line or inside a bar box. It splits a feature where its lit state changes and
 * returns whether any row changed, plus an exclusion count. The cases place node and curve rows in
 * metres, cut against a small geometry and compare the rewritten rows exactly, so spacing and
 * untouched rows matter.
 */
#include "engine/light_cut.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace varonel {

namespace {

using Lines = std::vector<std::string>;

// The cut's return value, the rows after the cut, and the exclusion count it reported.
struct CutResult {
    bool changed;
    Lines lines;
    int exclusions;
};

// Takes the rows by value so each caller keeps its original block for comparison. Exclusions
// starts at -1, so a cut that never writes it fails every count check, including an expected 0.
CutResult cut(Lines lines, const AirportGeometry& geometry) {
    GeometryIndex index = buildGeometryIndex(geometry);
    int exclusions = -1;
    bool changed = cutAirportLines(lines, index, exclusions);
    return {changed, lines, exclusions};
}

// Geometry with one lead-on line and nothing else, so only that line can cause a cut.
AirportGeometry withLead(Polyline lead) {
    AirportGeometry g;
    g.leadLines = {std::move(lead)};
    return g;
}

// Geometry with one bar and its default box, so only that box can cause a cut.
AirportGeometry withBar(Polyline bar) {
    AirportGeometry g;
    g.bars = {std::move(bar)};
    return g;
}

// Fields 0..2 of a node row joined by single spaces, as an end row repeats them.
std::string endOf(const std::string& code, double east, double north) { return code + " " + coords(east, north); }

}  // namespace

TEST(LightCut, AFeatureSplitsWhereItsLitStateChanges) {
    // Four 101 nodes 40 m apart; only the first segment lies along the lead-on line.
    const std::string header = "120 Taxiway A";
    // The first node row separates fields with a tab and double spaces, the third has two spaces
    // before 101, and a 1201 row follows the feature. Only rows the split changes may be rebuilt.
    Lines block{"1 100 0 0 KSEA Seattle",
                header,
                "111\t" + coords(0, 0) + "  1 101",
                nodeRow("111", 40, 0, "1 101"),
                nodeRow("111", 80, 0, "1  101"),
                nodeRow("115", 120, 0),
                "1201 47 8 both 1 A"};
    CutResult r = cut(block, withLead(line({{-10, 0}, {30, 0}})));
    ASSERT_TRUE(r.changed);
    EXPECT_EQ(r.exclusions, 1);
    // Expected: the first node loses 101, an end row with code 115 at 40 m east closes the cut
    // part, and the header is repeated. The later rows follow byte for byte, block[4]'s double
    // space included; the one split gives one exclusion.
    EXPECT_EQ(r.lines, (Lines{block[0], header, nodeRow("111", 0, 0, "1"), endOf("115", 40, 0), header, block[3],
                              block[4], block[5], block[6]}));
}

TEST(LightCut, TheEndRowOfASplitKeepsACurvedNodesControlPoint) {
    const std::string header = "120";
    Lines block{header, nodeRow("111", 0, 0, "1 101"), curveRow("112", 40, 0, 45, 0, "1 101"),
                curveRow("114", 80, 0, 85, 0, "1 101")};
    // Only the first curved segment is cut. The end row written at the split node uses code 116
    // and carries that node's control point at 45 m east, so the curve keeps its shape up to the
    // split.
    CutResult r = cut(block, withLead(line({{-10, 0}, {20, 0}})));
    ASSERT_TRUE(r.changed);
    EXPECT_EQ(r.lines, (Lines{header, nodeRow("111", 0, 0, "1"), "116 " + coords(40, 0) + " " + coords(45, 0),
                              header, block[2], block[3]}));
}

// Expected: 101 and 105 are removed while 51 and 102 remain. Each rebuilt row is single-spaced
// even where the input used tabs or runs of spaces, and a row with no light fields is only
// respaced.
TEST(LightCut, OnlyTheLightTypesOfTheCutAreDroppedAndRebuiltRowsAreSingleSpaced) {
    // The whole feature lies along the lead-on line, so every node row is rebuilt.
    struct Case {
        const char* what;
        Lines nodes;
        Lines expected;
    } cases[] = {
        {"centreline lights go, painted lines and other lights stay",
         {"111  " + coords(0, 0) + "\t51  102 101", nodeRow("111", 40, 0, "1 105"), nodeRow("115", 80, 0, "1 101")},
         {nodeRow("111", 0, 0, "51 102"), nodeRow("111", 40, 0, "1"), nodeRow("115", 80, 0, "1")}},
        {"a node without light continues the one before and is only respaced",
         {nodeRow("111", 0, 0, "1 101"), "111   " + coords(40, 0), nodeRow("115", 80, 0)},
         {nodeRow("111", 0, 0, "1"), nodeRow("111", 40, 0), nodeRow("115", 80, 0)}},
    };
    for (const Case& c : cases) {
        Lines block{"120"};
        block.insert(block.end(), c.nodes.begin(), c.nodes.end());
        Lines expected{"120"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        // The line runs from 20 m west to 100 m east over every node, so each feature is cut
        // whole, with no split and an exclusion count of 0.
        CutResult r = cut(block, withLead(line({{-20, 0}, {100, 0}})));
        EXPECT_TRUE(r.changed) << c.what;
        EXPECT_EQ(r.exclusions, 0) << c.what;
        EXPECT_EQ(r.lines, expected) << c.what;
    }
}

TEST(LightCut, ACurvedNodeKeepsControlCoordinatesThatReadLikeLightTypes) {
    // Near longitude 101 a control point can be written "101"; only attribute fields may go.
    Lines block{"120", "112 47 100.9999 47 101 1 101", "116 47 101.001 47 101 105"};
    AirportGeometry g;
    // Given directly in degrees rather than metres, so the line lies at longitude 101 within reach
    // of both nodes.
    g.leadLines = {{{47, 100.999}, {47, 101.003}}};
    CutResult r = cut(block, g);
    ASSERT_TRUE(r.changed);
    EXPECT_EQ(r.lines, (Lines{"120", "112 47 100.9999 47 101 1", "116 47 101.001 47 101"}));
}

// The default box reaches 8 m each side of the bar at 10 m east. Hold-short 103 is cut in the box,
// while 104 along a lead-on line stays lit. Centrelines are cut in boxes only when the boxed share
// is over half the length: 20 of 30 m is cut, but 20 of 45, 20 of 100 and exactly half are not.
TEST(LightCut, BarLightsGoDarkOnlyInBarBoxesAndCentrelinesThereOnlyWhenMostlyBoxed) {
    // A bar across the taxiway at 10 m east; the first segment (0 -> 20 m) crosses it.
    const Polyline bar = line({{10, -15}, {10, 15}});
    struct Case {
        const char* what;
        Lines nodes;
        AirportGeometry geometry;
        Lines expected;  // empty: unchanged
        int exclusions;
    } cases[] = {
        {"hold-short lights in the box are cut, the rest stays",
         {nodeRow("111", 0, 0, "4 103"), nodeRow("111", 20, 0, "4 103"), nodeRow("115", 100, 0)},
         withBar(bar),
         {"120", nodeRow("111", 0, 0, "4"), endOf("115", 20, 0), "120", nodeRow("111", 20, 0, "4 103"),
          nodeRow("115", 100, 0)},
         1},
        {"hold-short lights along a lead-on line only stay lit",
         {nodeRow("111", 0, 0, "4 104"), nodeRow("115", 100, 0)},
         withLead(line({{0, 0}, {100, 0}})),
         {},
         0},
        {"a centreline boxed for 20 m of 100 m stays lit",
         {nodeRow("111", 0, 0, "1 101"), nodeRow("111", 20, 0, "1 101"), nodeRow("115", 100, 0)},
         withBar(bar),
         {},
         0},
        {"a centreline boxed for exactly half its length stays lit",
         // Binary-exact longitudes on the equator make both segments exactly equal.
         {"111 0 0 1 101", "111 0 0.0001220703125 1 101", "115 0 0.000244140625"},
         [] {
             AirportGeometry g;
             // The bar crosses the middle of the first of two equal segments, which puts the boxed
             // share right at one half, the boundary that stays lit.
             g.bars = {{{-0.0001, 0.00006103515625}, {0.0001, 0.00006103515625}}};
             return g;
         }(),
         {},
         0},
        {"a centreline boxed for 20 m of 45 m stays lit",
         {nodeRow("111", 0, 0, "1 101"), nodeRow("111", 20, 0, "1 101"), nodeRow("115", 45, 0)},
         withBar(bar),
         {},
         0},
        {"a centreline boxed for 20 m of 30 m is cut where boxed",
         {nodeRow("111", 0, 0, "1 101"), nodeRow("111", 20, 0, "1 101"), nodeRow("115", 30, 0)},
         withBar(bar),
         {"120", nodeRow("111", 0, 0, "1"), endOf("115", 20, 0), "120", nodeRow("111", 20, 0, "1 101"),
          nodeRow("115", 30, 0)},
         1},
        {"taxiway edge lights are never cut",
         {nodeRow("111", 0, 0, "3 102"), nodeRow("111", 20, 0, "3 102"), nodeRow("115", 30, 0)},
         [&] {
             AirportGeometry g = withBar(bar);
             // Edge lights 102 stay lit even with both a bar box and a lead-on line over the whole
             // feature.
             g.leadLines = {line({{0, 0}, {30, 0}})};
             return g;
         }(),
         {},
         0},
    };
    for (const Case& c : cases) {
        Lines block{"120"};
        block.insert(block.end(), c.nodes.begin(), c.nodes.end());
        CutResult r = cut(block, c.geometry);
        // An empty expectation means the block must come back identical and the cut must report no
        // change.
        EXPECT_EQ(r.changed, !c.expected.empty()) << c.what;
        EXPECT_EQ(r.lines, c.expected.empty() ? block : c.expected) << c.what;
        EXPECT_EQ(r.exclusions, c.exclusions) << c.what;
    }
}

TEST(LightCut, ACurveIsCutOnlyWhenMostOfItsPiecesLieAlongALine) {
    // A curve drawn along the east axis; its eight pieces are uneven, so place
    // the lead-on line's end by the piece midpoints.
    const Lines nodes{curveRow("112", 0, 0, 0, 0, "1 101"), curveRow("116", 80, 0, 80, 0)};
    std::vector<LatLon> points{parseNode(splitFields(nodes[0])).position};
    // Repeats the engine's sampling of the segment into SAMPLE_STEPS pieces; the nine points are
    // the start plus eight piece ends.
    sampleSegment(parseNode(splitFields(nodes[0])), parseNode(splitFields(nodes[1])), SAMPLE_STEPS, points);
    ASSERT_EQ(points.size(), 9u);
    auto midEast = [&](int j) {
        // Metres east of ORIGIN for the midpoint of piece j, using the longitude scale at the
        // origin's latitude.
        return ((points[j].lon + points[j + 1].lon) / 2 - ORIGIN.lon) * metresPerDegreeLon(ORIGIN.lat);
    };
    for (int near : {4, 5}) {
        // Reach ends halfway between the midpoints of pieces near-1 and near, so exactly the first
        // near pieces are in reach. Four of eight leaves the curve lit, and five of eight cuts it.
        double leadEnd = (midEast(near - 1) + midEast(near)) / 2 - LEAD_ON_TOLERANCE;
        Lines block{"120", nodes[0], nodes[1]};
        CutResult r = cut(block, withLead(line({{-100, 0}, {leadEnd, 0}})));
        EXPECT_EQ(r.changed, near == 5) << near << " of 8 pieces near the line";
    }
}

TEST(LightCut, ACurveReachesALineBeyondItsNodesThroughItsControlPoints) {
    // Both nodes lie on the east axis; the control points pull the curve up
    // to 30 m north, where six of its eight pieces pass within 8 m of a
    // lead-on line 24 m north, out of reach of both nodes.
    const Polyline lead = line({{-10, 24}, {90, 24}});
    // Both nodes are 24 m from the line, beyond the 8 m reach, so only the curve's samples can
    // come close.
    const Lines block{"120", curveRow("112", 0, 0, 0, 40, "1 101"), curveRow("116", 80, 0, 80, -40)};
    CutResult r = cut(block, withLead(lead));
    ASSERT_TRUE(r.changed);
    // The end row carries no lights, so it stays unchanged and only the start row loses 101.
    EXPECT_EQ(r.lines, (Lines{"120", curveRow("112", 0, 0, 0, 40, "1"), block[2]}));
    // Bent the other way, the same curve stays lit.
    const Lines south{"120", curveRow("112", 0, 0, 0, -40, "1 101"), curveRow("116", 80, 0, 80, 40)};
    // Bent south, the curve moves away from a line in the north, and no piece comes near.
    EXPECT_FALSE(cut(south, withLead(lead)).changed);
}

TEST(LightCut, RowsTheCutCannotUseArePassedThrough) {
    const AirportGeometry everywhere = withLead(line({{-1000, 0}, {1000, 0}}));
    // Each block has one flaw the cut cannot use: a lone node with no end, coordinates cut short,
    // a 110 feature instead of 120, an empty row inside the feature, or a non-node row between
    // nodes. The line reaches everywhere, so only the flaw keeps the rows unchanged.
    const Lines blocks[] = {
        {"120", nodeRow("111", 0, 0, "1 101")},
        {"120", nodeRow("111", 0, 0, "1 101"), "111 " + coords(10, 0).substr(0, 13), nodeRow("115", 20, 0)},
        {"110 1 0.25 0 Apron", nodeRow("111", 0, 0, "1 101"), nodeRow("113", 20, 0, "1 101")},
        {"120", nodeRow("111", 0, 0, "1 101"), "", nodeRow("111", 20, 0, "1 101"), nodeRow("115", 30, 0)},
        {"120", nodeRow("111", 0, 0, "1 101"), "1201 47 8 both 1 A", nodeRow("115", 20, 0)},
    };
    for (const Lines& block : blocks) {
        CutResult r = cut(block, everywhere);
        EXPECT_FALSE(r.changed) << block[1];
        EXPECT_EQ(r.lines, block);
    }
}

TEST(LightCut, SeveralFeaturesAreCutInOneBlockAndUntouchedLinesKeepTheirPlace) {
    // Four parts: feature one along the line at north 0, a 110 pavement with its own 111 row, and
    // feature two 500 m north, out of reach. Then comes feature three at north 1, whose first
    // segment is in reach and whose end at 200 m is not, and finally a 99 row.
    Lines block{"1 100 0 0 KSEA", "120 one", nodeRow("111", 0, 0, "1 101"), nodeRow("115", 40, 0),
                "110 pavement", "111 1 2",
                "120 two", nodeRow("111", 0, 500, "1 101"), nodeRow("115", 40, 500),
                "120 three", nodeRow("111", 0, 1, "1 105"), nodeRow("111", 40, 1, "1 105"), nodeRow("115", 200, 1),
                "99"};
    CutResult r = cut(block, withLead(line({{-10, 0}, {50, 0}})));
    ASSERT_TRUE(r.changed);
    EXPECT_EQ(r.exclusions, 1);
    // Feature one is cut whole and keeps its end row. Only feature three splits, repeating its
    // header block[9], which gives the one exclusion; every other row keeps its place.
    EXPECT_EQ(r.lines, (Lines{block[0], block[1], nodeRow("111", 0, 0, "1"), block[3], block[4], block[5], block[6],
                              block[7], block[8], block[9], nodeRow("111", 0, 1, "1"), endOf("115", 40, 1), block[9],
                              block[11], block[12], block[13]}));
}

}  // namespace varonel
