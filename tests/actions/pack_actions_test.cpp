// The Custom Sceneries list's choices: a map picked for a pack, and "Do not suppress".
#include "actions/pack_actions.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/app_state.h"
#include "packs/match_rules.h"
#include "packs/pack_state.h"
#include "packs/picks.h"
#include "tests/support/fault_injector.h"
#include "tests/support/pack_record.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// Gives an empty string when nothing has been logged.
std::string lastLogLine() {
    auto lines = logSnapshot();
    return lines.empty() ? std::string() : lines.back();
}

// The window's view of the packs: two airports of one pack that needs a
// pick, and one pack matched by name.
struct PackChoices : ::testing::Test {
    TempFolder temp;
    // Picks are stored in publishers.json and dismissed packs in launcher_packs.json, both under
    // the plugin's resources folder.
    std::string plugin = temp / "Resources/plugins/Varonel";
    std::string picksFile = plugin + "/resources/publishers.json";
    std::string dismissedFile = plugin + "/resources/launcher_packs.json";

    void SetUp() override {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.pluginFolder = plugin;
        packState = PackState{};
        // Indices 0 and 1 are airports of the same pack, and index 2 is a different pack.
        packState.packs = {packRecord("Harbour Maps - Vienna", "LOWW", {"Aerosoft", "Northwind"}),
                           packRecord("Harbour Maps - Vienna", "LOWL", {"Aerosoft"}),
                           packRecord("Aerosoft - LOWI Mountain", "LOWI", {"Aerosoft", "Digital Design"})};
    }
    void TearDown() override {
        std::lock_guard<std::mutex> lock(stateMutex);
        packState = PackState{};
        appState.installation.pluginFolder.clear();
    }
    // Returns a copy taken under the lock, so asserts read a stable record.
    PackAirport pack(size_t i) {
        std::lock_guard<std::mutex> lock(stateMutex);
        return packState.packs[i];
    }
};

}  // namespace

TEST_F(PackChoices, APickAppliesToEveryAirportOfThePackAndIsLogged) {
    // The pack is keyed by its name lowercased with spaces dropped: "Harbour Maps - Vienna"
    // becomes "harbourmaps-vienna". The log names the ICAO of the row picked.
    savePick(0, "Northwind");
    EXPECT_EQ(slurp(picksFile), "{\n  \"harbourmaps-vienna\": \"Northwind\"\n}");
    EXPECT_EQ(lastLogLine(), "LOWW -> Northwind. Press Update & Suppress.");
    for (size_t i : {0, 1}) {
        EXPECT_EQ(pack(i).matchStatus, MatchStatus::USER_PICK);
        EXPECT_EQ(pack(i).chosenMap, "Northwind");
    }
    EXPECT_EQ(pack(2).matchStatus, MatchStatus::NAME_MATCH);
    std::lock_guard<std::mutex> lock(stateMutex);
    // Only the index passed in is recorded as touched, not its sibling at index 1.
    EXPECT_EQ(packState.touchedPacks, std::set<uint64_t>{0});
}

TEST_F(PackChoices, AnEmptyPickChoosesTheBaseMap) {
    // An empty pick is stored as an empty string and logged as the base map.
    savePick(2, "");
    EXPECT_EQ(lastLogLine(), "LOWI -> base map. Press Update & Suppress.");
    EXPECT_EQ(loadPicks(plugin), (Picks{{"aerosoft-lowimountain", ""}}));
    EXPECT_EQ(pack(2).matchStatus, MatchStatus::USER_PICK);
    EXPECT_EQ(pack(2).chosenMap, "");
}

TEST_F(PackChoices, PickingAMapForADismissedPackPutsItBackOnTheList) {
    ASSERT_TRUE(saveDismissed(plugin, {"harbourmaps-vienna", "other"}));
    // Setting it on index 1 marks the whole pack, so index 0 shows it too.
    setDoNotSuppress(1, true);  // already there: stays dismissed
    EXPECT_EQ(lastLogLine(), "LOWL: not suppressed.");
    EXPECT_TRUE(pack(0).doNotSuppress);

    // A pick removes the pack's key from the dismissed list, keeps the other entry, and clears the
    // flag on both airports.
    savePick(0, "Aerosoft");
    EXPECT_EQ(loadDismissed(plugin), Dismissed{"other"});
    EXPECT_FALSE(pack(0).doNotSuppress);
    EXPECT_FALSE(pack(1).doNotSuppress);

    setDoNotSuppress(2, true);
    // Dismissing and then undoing it leaves the stored list as it was.
    setDoNotSuppress(2, false);
    EXPECT_EQ(lastLogLine(), "LOWI: back on the list.");
    EXPECT_EQ(loadDismissed(plugin), Dismissed{"other"});
}

TEST_F(PackChoices, APickThatCannotBeWrittenChangesNothingButIsStillTouched) {
    savePick(0, "Aerosoft");
    const std::string before = slurp(picksFile);
    {
        // With the rename failing, the earlier publishers.json and the earlier choice stay.
        FaultInjector fault(1, {FileOp::RENAME});
        savePick(0, "Northwind");
    }
    EXPECT_EQ(lastLogLine(), "!! could not save that pick - publishers.json was not written.");
    EXPECT_EQ(slurp(picksFile), before);
    EXPECT_EQ(pack(0).chosenMap, "Aerosoft");
    {
        FaultInjector fault(1, {FileOp::WRITE});
        setDoNotSuppress(2, true);
    }
    EXPECT_EQ(lastLogLine(), "!! could not save that - launcher_packs.json was not written.");
    EXPECT_FALSE(pack(2).doNotSuppress);
    std::lock_guard<std::mutex> lock(stateMutex);
    // Both indices count as touched even though their saves failed.
    EXPECT_EQ(packState.touchedPacks, (std::set<uint64_t>{0, 2}));
}

TEST_F(PackChoices, AnIndexBeyondTheListDoesNothing) {
    const size_t lines = logSnapshot().size();
    // Index 3 is past the three packs: no file is created and nothing is logged.
    savePick(3, "Aerosoft");
    setDoNotSuppress(3, true);
    EXPECT_FALSE(exists(picksFile));
    EXPECT_FALSE(exists(dismissedFile));
    EXPECT_EQ(logSnapshot().size(), lines);
}

TEST_F(PackChoices, APackWhoseNameIsNotUtf8CanBePickedAndDismissedAndReadsBack) {
    // Byte 0xE9 on its own is not valid UTF-8.
    const std::string latin1 = "Caf\xE9 Field";  // a folder name in a legacy code page
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        packState.packs.push_back(packRecord(latin1, "LFPG", {"Aerosoft", "Northwind"}));
    }
    savePick(3, "Northwind");
    EXPECT_EQ(lastLogLine(), "LFPG -> Northwind. Press Update & Suppress.");
    // The literal is split because "\xE9f" would be read as a single hex escape; the key keeps the
    // raw byte, lowercased, with the space dropped.
    EXPECT_EQ(loadPicks(plugin).at("caf\xE9"
                                   "field"),
              "Northwind");
    EXPECT_EQ(pack(3).matchStatus, MatchStatus::USER_PICK);
    // Parsing without exceptions checks that the file is still valid JSON despite the non-UTF-8
    // byte.
    EXPECT_FALSE(nlohmann::json::parse(slurp(picksFile), nullptr, false).is_discarded()) << "still valid JSON";

    setDoNotSuppress(3, true);
    EXPECT_EQ(lastLogLine(), "LFPG: not suppressed.");
    EXPECT_EQ(loadDismissed(plugin), Dismissed{"caf\xE9"
                                               "field"});
    EXPECT_TRUE(pack(3).doNotSuppress);
}

}  // namespace varonel
