// The matching step of the start-up check and of Browse.
#include "actions/pack_matching.h"

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "net/server_state.h"
#include "packs/pack_state.h"
#include "packs/picks.h"
#include "tests/packs/match_world.h"

namespace varonel {

TEST(PackMatchingTask, CountsDismissedPacksAmongAllButNotAmongTheMatched) {
    MatchWorld world;
    // The second pack is marked dismissed before matching, so the summary line below still counts
    // it among the 2 pack airports while only 1 is matched to a map.
    ASSERT_TRUE(saveDismissed(world.xp.pluginFolder(), {"other-austria"}));
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.xplaneRoot = world.xp.root();
        appState.installation.pluginFolder = world.xp.pluginFolder();
        appState.server = world.server.endpoint();
        appState.logLines.clear();
        // touchedPacks and showAllPacks start from values the matching must change, so the checks
        // after the call show that it emptied the first and turned the second on.
        packState.touchedPacks = {0};
        packState.showAllPacks = false;
        serverState.db.airports = world.airports;
        serverState.dbLoaded = true;
    }
    matchingEntry(appState.installation);
    EXPECT_EQ(logSnapshot(), (std::vector<std::string>{"Matching your scenery packs...",
                                                       "   1 of 2 pack airport(s) matched to a map."}));
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        EXPECT_EQ(packState.packs.size(), 2u);
        // packs[1] is the dismissed pack, and it comes out of matching with doNotSuppress set.
        EXPECT_TRUE(packState.packs[1].doNotSuppress);
        EXPECT_TRUE(packState.touchedPacks.empty());
        EXPECT_TRUE(packState.showAllPacks);
        EXPECT_FALSE(packState.matchingPacks);
        // With dbLoaded false, the second call has no published maps to match against, so it must
        // refuse and log the retry hint.
        serverState.dbLoaded = false;
        appState.logLines.clear();
    }
    const TaskResult refused = matchingEntry(appState.installation);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(logSnapshot(),
              std::vector<std::string>{
                  "!! no published maps - scenery packs not matched. Press Update & Suppress to try again."});
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_EQ(packState.packs.size(), 2u);  // the last matching stays
    // The shared globals are reset here so that later tests in the same process start from their
    // defaults.
    appState.installation.xplaneRoot.clear();
    appState.installation.pluginFolder.clear();
    serverState = ServerState{};
    packState = PackState{};
}

}  // namespace varonel
