// "What would change" as the window runs it.
#include "actions/preview_action.h"

#include <gtest/gtest.h>

#include <mutex>

#include "tests/actions/actions_world.h"

namespace varonel {

TEST(WhatWouldChange, TheTableHasARowPerFileWithItsAirportsAndWritesNothing) {
    ActionsWorld world;
    // LOWI and KSEA carry publisher-tagged geometry, while LOWW's geometry has none.
    world.geometry("r1", {{"LOWI", airportGeometry({"Aerosoft"})},
                          {"LOWW", airportGeometry()},
                          {"KSEA", airportGeometry({"Aerosoft"})}});
    world.publishers("LOWI", {"Aerosoft"});
    // KSEA has two publishers, so it needs a pick and is left uncut.
    world.publishers("KSEA", {"Aerosoft", "Northwind"});
    world.xp.writeGlobal(aptDat({airportBlock("KSEA"), airportBlock("LOWW")}));
    const std::string lowi = world.xp.addPack("Aerosoft - Austria", aptDat({airportBlock("LOWI")}));
    world.xp.addPack("KSEA Demo Area", aptDat({airportBlock("KSEA")}));
    world.aim(world.endpoint());
    // This snapshot proves the preview writes nothing to the scenery.
    const auto before = world.scenery();

    const TaskResult outcome = previewSuppress(appState.installation);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(world.scenery(), before);
    PreviewState state;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        state = previewState;
    }
    EXPECT_TRUE(state.ready);
    // Two airports are cut, LOWI in the pack and LOWW in the global file; of the 3 exclusions, row
    // 0 gives 2, so the remaining 1 comes from the global file.
    EXPECT_EQ(state.summary, "Suppressed 2 airport(s) across 2 file(s), 3 exclusion(s).");
    // Rows list the packs first and the global file last: the pack of that publisher, then the
    // KSEA demo pack (nothing cut), then Global Airports.
    ASSERT_EQ(state.rows.size(), 3u);
    EXPECT_EQ(state.rows[0].pack, "Aerosoft - Austria");
    EXPECT_EQ(state.rows[0].aptDat, lowi);
    EXPECT_EQ(state.rows[0].airportsCut, 1);
    EXPECT_EQ(state.rows[0].exclusions, 2);  // the publisher's line splits twice
    EXPECT_EQ(state.rows[0].lightsDarkened, 1);
    EXPECT_EQ(state.rows[0].map, "Aerosoft's map");
    ASSERT_EQ(state.rows[1].airports.size(), 1u);  // KSEA, left alone for a pick
    EXPECT_FALSE(state.rows[1].airports[0].darkened);
    EXPECT_EQ(state.rows[1].airports[0].whyNot, "needs a publisher picked");
    EXPECT_EQ(state.rows[2].pack, "Global Airports");
    EXPECT_EQ(state.rows[2].airportsCut, 1);  // LOWW
    // The global file uses no publisher's map, so its map column is empty.
    EXPECT_EQ(state.rows[2].map, "");
}

}  // namespace varonel
