/*
 * Checks collectRuns, which walks the features of an airport block and records each stretch of
 * lights that a cut acts on, or that follows a network line alone, as a LightRun. Each run holds
 * its light code, a network-only flag and its points. The cases expect runs to break where the
 * reason or the light code changes. Straight runs are made of node positions and curved runs of
 * the engine's sample points, while lights the cut never touches give no run.
 */
#include "engine/light_runs.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace varonel {

namespace {

using Lines = std::vector<std::string>;

// Prepends an airport row and a 120 header so the nodes form one feature, then collects runs
// against a freshly built index.
std::vector<LightRun> runsOf(const Lines& nodes, const AirportGeometry& geometry) {
    Lines block{"1 0 0 0 KSEA", "120 Taxiway A"};
    block.insert(block.end(), nodes.begin(), nodes.end());
    std::vector<LightRun> runs;
    collectRuns(block, buildGeometryIndex(geometry), runs);
    return runs;
}

// Where the engine reads a node row's position.
LatLon positionOf(const std::string& row) { return parseNode(splitFields(row)).position; }

// Points must match in count and exactly as doubles, so a run must reuse parsed positions rather
// than recompute them.
void expectPoints(const LightRun& run, const std::vector<LatLon>& points) {
    ASSERT_EQ(run.points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(run.points[i].lat, points[i].lat) << i;
        EXPECT_EQ(run.points[i].lon, points[i].lon) << i;
    }
}

}  // namespace

TEST(LightRuns, AStraightCentrelineAlongTheNetworkIsOneNetworkOnlyRunBetweenItsNodes) {
    AirportGeometry g;
    // The network line lies 2 m north of the feature, inside the 8 m reach, and there is no
    // lead-on line or bar.
    g.networkLines = {line({{-10, 2}, {60, 2}})};
    Lines nodes{nodeRow("111", 0, 0, "1 101"), nodeRow("115", 40, 0)};
    auto runs = runsOf(nodes, g);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].lightCode, 101);
    EXPECT_TRUE(runs[0].networkOnly);
    expectPoints(runs[0], {positionOf(nodes[0]), positionOf(nodes[1])});
}

// Where a lead-on line and a network line both cover a segment, the run counts as lead-on, not
// network-only. Edge lights 102, hold-short 104 outside any box, and a centreline boxed for a
// fifth of its length give no run, just as they give no cut.
TEST(LightRuns, RunsFollowTheReasonAndTheLightTypeOfEachPiece) {
    struct Case {
        const char* what;
        Lines nodes;
        AirportGeometry geometry;
        std::vector<std::pair<int, bool>> runs;  // light code, network only
    } cases[] = {
        {"hold-short lights across a bar", {nodeRow("111", 0, 0, "4 103"), nodeRow("115", 20, 0)},
         [] {
             AirportGeometry g;
             g.bars = {line({{10, -15}, {10, 15}})};
             return g;
         }(),
         {{103, false}}},
        {"lead-on line first, network alone after",
         {nodeRow("111", 0, 0, "1 101"), nodeRow("111", 40, 0), nodeRow("115", 80, 0)},
         [] {
             AirportGeometry g;
             g.leadLines = {line({{-5, 0}, {35, 0}})};
             g.networkLines = {line({{-5, 0}, {85, 0}})};
             return g;
         }(),
         {{101, false}, {101, true}}},
        {"the light type changes on the same line",
         {nodeRow("111", 0, 0, "1 101"), nodeRow("111", 40, 0, "1 105"), nodeRow("115", 80, 0)},
         [] {
             AirportGeometry g;
             g.leadLines = {line({{-5, 0}, {85, 0}})};
             return g;
         }(),
         {{101, false}, {105, false}}},
        {"edge lights along a line", {nodeRow("111", 0, 0, "3 102"), nodeRow("115", 40, 0)},
         [] {
             AirportGeometry g;
             g.leadLines = {line({{-5, 0}, {85, 0}})};
             return g;
         }(),
         {}},
        {"hold-short lights along a line but in no box", {nodeRow("111", 0, 0, "4 104"), nodeRow("115", 40, 0)},
         [] {
             AirportGeometry g;
             g.leadLines = {line({{-5, 0}, {85, 0}})};
             return g;
         }(),
         {}},
        {"a centreline crossing a bar for a fifth of its length",
         {nodeRow("111", 0, 0, "1 101"), nodeRow("111", 20, 0), nodeRow("115", 100, 0)},
         [] {
             AirportGeometry g;
             g.bars = {line({{10, -15}, {10, 15}})};
             return g;
         }(),
         {}},
    };
    for (const Case& c : cases) {
        auto runs = runsOf(c.nodes, c.geometry);
        ASSERT_EQ(runs.size(), c.runs.size()) << c.what;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].lightCode, c.runs[i].first) << c.what;
            EXPECT_EQ(runs[i].networkOnly, c.runs[i].second) << c.what;
        }
        // Consecutive runs of one straight feature meet at a node.
        if (runs.size() == 2) {
            EXPECT_EQ(runs[0].points.back().lon, runs[1].points.front().lon) << c.what;
        }
    }
}

TEST(LightRuns, ARepeatedNodeAddsNoDuplicatePoint) {
    AirportGeometry g;
    g.leadLines = {line({{-5, 0}, {85, 0}})};
    // The node at 40 m appears twice, and the run keeps one point for it.
    Lines nodes{nodeRow("111", 0, 0, "1 101"), nodeRow("111", 40, 0), nodeRow("111", 40, 0),
                nodeRow("115", 80, 0)};
    auto runs = runsOf(nodes, g);
    ASSERT_EQ(runs.size(), 1u);
    expectPoints(runs[0], {positionOf(nodes[0]), positionOf(nodes[1]), positionOf(nodes[3])});
}

TEST(LightRuns, ARunAlongACurveEndsOnSamplePointsAndPartWayWhereTheLineEnds) {
    AirportGeometry g;
    g.leadLines = {line({{-5, 0}, {35, 0}})};
    // Each control point lies 10 m past its node along the axis, and the lead-on line ends at 35
    // m, well before the far node at 80 m.
    Lines nodes{curveRow("112", 0, 0, 10, 0, "1 101"), curveRow("116", 80, 0, 90, 0)};
    std::vector<LatLon> samples{positionOf(nodes[0])};
    sampleSegment(parseNode(splitFields(nodes[0])), parseNode(splitFields(nodes[1])), SAMPLE_STEPS, samples);
    auto runs = runsOf(nodes, g);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_GE(runs[0].points.size(), 2u);
    // There are fewer points than samples because the run stops short of the end. Every point it
    // has is a sample, taken in order from the start.
    ASSERT_LT(runs[0].points.size(), samples.size());
    // The run starts at the first node and stops at a sample point short of the end.
    expectPoints(runs[0], std::vector<LatLon>(samples.begin(), samples.begin() + runs[0].points.size()));
}

}  // namespace varonel
