#include "packs/matching.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "net/server_state.h"
#include "packs/pack_state.h"
#include "packs/picks.h"
#include "tests/support/devserver.h"
#include "tests/support/xplane_folder.h"

namespace {

std::string aptDat(const std::vector<std::string>& idents) {
    std::string text = "I\n1200 Version\n\n";
    for (const std::string& ident : idents) text += "1 100 0 0 " + ident + " Field\n";
    return text + "99\n";
}

// Global LOWI; "Aerosoft - LOWI Mountain" with LOWI and an airport the maps
// do not know; "Other - Austria" with LOWI again and LOWG.
struct MatchWorld {
    XPlaneFolder xp;
    TempFolder data;
    DevServer server{data.path()};
    DatabaseAirports airports;
    std::vector<std::string> log;
    LogSink sink = [this](const std::string& line) { log.push_back(line); };

    MatchWorld() {
        airports["LOWI"].leadLines = {{{47, 11}, {47, 11.1}}};
        airports["LOWG"].leadLines = {{{47, 11}, {47, 11.1}}};
        data.write("publishers/LOWI.json", R"({"publishers": ["Digital Design", "Aerosoft"]})");
        data.write("publishers/LOWG.json", R"({"publishers": []})");
        xp.writeGlobal(aptDat({"LOWI"}));
        xp.addPack("Aerosoft - LOWI Mountain", aptDat({"LOWI", "ZZZZ", "LOWI"}));
        xp.addPack("Other - Austria", aptDat({"LOWI", "LOWG"}));
        xp.addIniLine("SCENERY_PACK Custom Scenery/Aerosoft - LOWI Mountain/");
    }
    MatchResult match(const ServerEndpoint& at) { return matchPacks(xp.root(), xp.pluginFolder(), airports, at, sink); }
    int publisherRequests(const std::string& icao) const {
        int n = 0;
        for (const SeenRequest& request : server.requests())
            n += request.target == "/api/scenery/publishers?icao=" + icao + "&platform=xplane";
        return n;
    }
};

}  // namespace

TEST(PackMatching, theFirstPackOwnsAnAirportAndEachAirportIsAskedForOnce) {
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

TEST(PackMatching, aFailedPublisherListLeavesOnlyThatAirportWithoutAListAndNotesTheFirstError) {
    MatchWorld world;
    world.server.setFaults(R"({"/api/scenery/publishers": {"mode": "status", "status": 500, "times": 1}})");
    MatchResult result = world.match(world.server.endpoint());
    ASSERT_EQ(result.packs.size(), 2u);
    EXPECT_EQ(result.packs[0].matchStatus, MatchStatus::NO_LIST);
    EXPECT_FALSE(result.packs[0].listReceived);
    EXPECT_EQ(result.packs[1].matchStatus, MatchStatus::NO_ADDON_MAP);
    EXPECT_EQ(result.note, "no answer from 127.0.0.1");
    EXPECT_EQ(world.log, std::vector<std::string>{"!! publishers for LOWI: no answer from 127.0.0.1"});
}

TEST(PackMatching, withoutAServerNothingIsAskedAndPicksStillApply) {
    MatchWorld world;
    createFolders(world.xp.pluginFolder() + "/resources");
    writeWholeFile(world.xp.pluginFolder() + "/resources/publishers.json", R"({"other-austria": ""})");
    MatchResult result = world.match(ServerEndpoint{"", 0});
    ASSERT_EQ(result.packs.size(), 2u);
    EXPECT_EQ(result.packs[0].matchStatus, MatchStatus::NO_LIST);
    EXPECT_EQ(result.packs[1].matchStatus, MatchStatus::USER_PICK);
    EXPECT_TRUE(world.server.requests().empty());
}

TEST(PackMatching, theTaskCountsDismissedPacksAmongAllButNotAmongTheMatched) {
    MatchWorld world;
    ASSERT_TRUE(saveDismissed(world.xp.pluginFolder(), {"other-austria"}));
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.XPlaneRoot = world.xp.root();
        appState.pluginFolder = world.xp.pluginFolder();
        appState.server = world.server.endpoint();
        appState.logLines.clear();
        packState.touchedPacks = {0};
        packState.showAllPacks = false;
        serverState.db.airports = world.airports;
        serverState.dbLoaded = true;
    }
    matchingEntry();
    EXPECT_EQ(logSnapshot(), (std::vector<std::string>{"Matching your scenery packs...",
                                                       "   1 of 2 pack airport(s) matched to a map."}));
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        EXPECT_EQ(packState.packs.size(), 2u);
        EXPECT_TRUE(packState.packs[1].doNotSuppress);
        EXPECT_TRUE(packState.touchedPacks.empty());
        EXPECT_TRUE(packState.showAllPacks);
        EXPECT_FALSE(packState.matchingPacks);
        serverState.dbLoaded = false;
        appState.logLines.clear();
    }
    matchingEntry();
    EXPECT_EQ(logSnapshot(), std::vector<std::string>{
                                 "!! no published maps - scenery packs not matched. Press Update & Suppress to try again."});
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_EQ(packState.packs.size(), 2u);  // the last matching stays
    appState.XPlaneRoot.clear();
    appState.pluginFolder.clear();
    serverState = ServerState{};
    packState = PackState{};
}
