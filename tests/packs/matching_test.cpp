/*
 * Runs matchPacks end to end on MatchWorld's installation. Each test checks which pack owns each
 * airport, what DevServer was asked, and how a failed or absent server changes the records, the
 * note and the log.
 */
#include "packs/matching.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "packs/picks.h"
#include "tests/packs/match_world.h"

namespace varonel {

// The Aerosoft pack comes first in the ini, so it owns LOWI; "Other - Austria" keeps only LOWG.
// LOWI appears twice in its apt.dat yet is asked for once. ZZZZ is not among the database
// airports, so it is never asked for. The key drops spaces and keeps the hyphen.
TEST(PackMatching, TheFirstPackOwnsAnAirportAndEachAirportIsAskedForOnce) {
    MatchWorld world;
    ASSERT_TRUE(world.server.running()) << world.server.failure();
    MatchResult result = world.match(world.server.endpoint());
    ASSERT_EQ(result.packs.size(), 2u);
    const PackAirport& lowi = result.packs[0];
    EXPECT_EQ(lowi.packName, "Aerosoft - LOWI Mountain");
    EXPECT_EQ(lowi.packKey, "aerosoft-lowimountain");
    EXPECT_EQ(lowi.airport, "LOWI");
    EXPECT_EQ(lowi.aptDat, world.xp.root() + "Custom Scenery/Aerosoft - LOWI Mountain/Earth nav data/apt.dat");
    EXPECT_EQ(lowi.candidateMaps, (std::vector<std::string>{"Digital Design", "Aerosoft"}));
    EXPECT_EQ(lowi.matchStatus, MatchStatus::NAME_MATCH);
    EXPECT_EQ(lowi.chosenMap, "Aerosoft");
    const PackAirport& lowg = result.packs[1];
    EXPECT_EQ(lowg.packName, "Other - Austria");
    EXPECT_EQ(lowg.matchStatus, MatchStatus::NO_ADDON_MAP);
    EXPECT_TRUE(lowg.listReceived);
    EXPECT_EQ(result.note, "");
    EXPECT_TRUE(world.log.empty());
    EXPECT_EQ(world.publisherRequests("LOWI"), 1);
    EXPECT_EQ(world.publisherRequests("LOWG"), 1);
    EXPECT_EQ(world.server.requests().size(), 2u);  // never for ZZZZ
}

// With "times": 1, only the first LOWI request fails. LOWG still gets its list. The note holds
// that error, and the log records it behind "!! ".
TEST(PackMatching, AFailedPublisherListLeavesOnlyThatAirportWithoutAListAndNotesTheFirstError) {
    MatchWorld world;
    // The lists are asked for at once: the fault names its airport.
    world.server.setFaults(
        R"({"/api/scenery/publishers?icao=LOWI&platform=xplane": {"mode": "status", "status": 500, "times": 1}})");
    MatchResult result = world.match(world.server.endpoint());
    ASSERT_EQ(result.packs.size(), 2u);
    EXPECT_EQ(result.packs[0].matchStatus, MatchStatus::NO_LIST);
    EXPECT_FALSE(result.packs[0].listReceived);
    EXPECT_EQ(result.packs[1].matchStatus, MatchStatus::NO_ADDON_MAP);
    EXPECT_EQ(result.note, "no answer from 127.0.0.1");
    EXPECT_EQ(world.log, std::vector<std::string>{"!! publishers for LOWI: no answer from 127.0.0.1"});
}

// An empty host with port 0 means no server, so no request is made. The picks file maps
// "other-austria" to "", the base map, which gives USER_PICK without any list.
TEST(PackMatching, WithoutAServerNothingIsAskedAndPicksStillApply) {
    MatchWorld world;
    createFolders(world.xp.pluginFolder() + "/resources");
    writeWholeFile(world.xp.pluginFolder() + "/resources/publishers.json", R"({"other-austria": ""})");
    MatchResult result = world.match(ServerEndpoint{"", 0});
    ASSERT_EQ(result.packs.size(), 2u);
    EXPECT_EQ(result.packs[0].matchStatus, MatchStatus::NO_LIST);
    EXPECT_EQ(result.packs[1].matchStatus, MatchStatus::USER_PICK);
    EXPECT_TRUE(world.server.requests().empty());
}

}  // namespace varonel
