/*
 * Tests cutAirport with a CutContext made of a FileAirports table, a claimed list, an optional
 * TakenRuns record and an exclusions count. The tests show the following: an identifier must match
 * a table entry exactly to be claimed, and a block changes only when the airport's geometry meets
 * its node rows. The record keeps, per airport, the runs of the latest call that took any.
 */
#include "engine/airport_cutter.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace varonel {

namespace {

using Lines = std::vector<std::string>;

// A header, a KSEA icao_code row, a 120 row and three node rows at east 0, 40 and 80, all at the
// given north.
Lines litBlock(const std::string& header, double north) {
    return {header, "1302 icao_code KSEA", "120", nodeRow("111", 0, north, "1 101"), nodeRow("111", 40, north, "1 101"),
            nodeRow("115", 80, north)};
}

// A lead line from -10 to 30 at north 0, which overlaps the first segment of a litBlock placed at
// north 0.
AirportGeometry leadAlongFirstSegment() {
    AirportGeometry g;
    g.leadLines = {line({{-10, 0}, {30, 0}})};
    return g;
}

}  // namespace

TEST(AirportCutter, OnlyAirportsInTheFileTableAreClaimedAndOnlyThoseWithGeometryAreCut) {
    FileAirports airports{{"KSEA", leadAlongFirstSegment()}, {"KBFI", AirportGeometry{}}};
    TakenRuns taken;
    CutContext context{&airports, {}, &taken, 0};
    const Lines original = litBlock("1 0 0 0 S43", 0);

    struct Case {
        std::string identifier;
        bool changed;
        Lines claimedAfter;
    } cases[] = {
        {"ksea", false, {}},
        {"KBFI", false, {"KBFI"}},
        {"KSEA", true, {"KBFI", "KSEA"}},
    };
    for (const Case& c : cases) {
        Lines block = original;
        EXPECT_EQ(cutAirport(c.identifier, block, context), c.changed) << c.identifier;
        EXPECT_EQ(block != original, c.changed) << c.identifier;
        EXPECT_EQ(context.claimed, c.claimedAfter) << c.identifier;
    }
    // Only the KSEA cut counts as an exclusion and leaves one recorded run.
    EXPECT_EQ(context.exclusions, 1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.at("KSEA").size(), 1u);
}

TEST(AirportCutter, AClaimedAirportWithNothingToTakeGetsNoRecordEntry) {
    FileAirports airports{{"KSEA", leadAlongFirstSegment()}};
    TakenRuns taken;
    CutContext context{&airports, {}, &taken, 0};
    // At north 500 the node rows are far from the lead line, so KSEA is claimed but nothing is
    // taken or recorded.
    Lines block = litBlock("1 0 0 0 KSEA", 500);
    const Lines original = block;
    EXPECT_FALSE(cutAirport("KSEA", block, context));
    EXPECT_EQ(block, original);
    EXPECT_EQ(context.claimed, Lines{"KSEA"});
    EXPECT_TRUE(taken.empty());
}

TEST(AirportCutter, TheRecordHoldsTheRunsOfTheLastFileThatHadAny) {
    FileAirports airports{{"KSEA", leadAlongFirstSegment()}};
    TakenRuns taken;
    const double norths[] = {0, 3, 500};  // the later files place the taxiway elsewhere
    for (double north : norths) {
        CutContext context{&airports, {}, &taken, 0};
        Lines block = litBlock("1 0 0 0 KSEA", north);
        cutAirport("KSEA", block, context);
    }
    ASSERT_EQ(taken.at("KSEA").size(), 1u);
    // The north-500 call took nothing, so the run recorded from the north-3 call stays.
    EXPECT_NEAR(taken.at("KSEA")[0].points[0].lat, at(0, 3).lat, 1e-9);
}

TEST(AirportCutter, WithoutARecordTableTheBlockIsStillCut) {
    FileAirports airports{{"KSEA", leadAlongFirstSegment()}};
    CutContext context{&airports, {}, nullptr, 0};
    Lines block = litBlock("1 0 0 0 KSEA", 0);
    EXPECT_TRUE(cutAirport("KSEA", block, context));
    EXPECT_EQ(context.exclusions, 1);
    // A default-built context claims nothing and cuts nothing, even for a block the first call
    // could cut.
    CutContext noTable;
    EXPECT_FALSE(cutAirport("KSEA", block, noTable));
    EXPECT_TRUE(noTable.claimed.empty());
}

}  // namespace varonel
