#include "packs/picks.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/app_state.h"
#include "packs/json_file.h"
#include "packs/pack_state.h"
#include "tests/support/fault_injector.h"
#include "tests/support/temp_folder.h"

namespace {

std::string lastLogLine() {
    auto lines = logSnapshot();
    return lines.empty() ? std::string() : lines.back();
}

PackAirport packRecord(const std::string& packName, const std::string& airport, std::vector<std::string> maps) {
    PackAirport r;
    r.aptDat = "/x/Custom Scenery/" + packName + "/Earth nav data/apt.dat";
    r.packName = packName;
    r.packKey = normalizeName(packName);
    r.airport = airport;
    r.nameGuess = guessPublisherName(packName);
    r.candidateMaps = std::move(maps);
    r.listReceived = true;
    decideRecord(r, {}, {});
    return r;
}

// The window's view of the packs: two airports of one pack that needs a
// pick, and one pack matched by name.
struct PicksFixture : ::testing::Test {
    TempFolder temp;
    std::string plugin = temp / "Resources/plugins/Varonel";
    std::string picksFile = plugin + "/resources/publishers.json";
    std::string dismissedFile = plugin + "/resources/launcher_packs.json";

    void SetUp() override {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.pluginFolder = plugin;
        packState = PackState{};
        packState.packs = {packRecord("Harbour Maps - Vienna", "LOWW", {"Aerosoft", "Northwind"}),
                           packRecord("Harbour Maps - Vienna", "LOWL", {"Aerosoft"}),
                           packRecord("Aerosoft - LOWI Mountain", "LOWI", {"Aerosoft", "Digital Design"})};
    }
    void TearDown() override {
        std::lock_guard<std::mutex> lock(stateMutex);
        packState = PackState{};
        appState.pluginFolder.clear();
    }
    PackAirport pack(size_t i) {
        std::lock_guard<std::mutex> lock(stateMutex);
        return packState.packs[i];
    }
};

}  // namespace

TEST(SettingsFiles, areWrittenWithTwoSpacesSortedKeysAndNoTrailingNewline) {
    TempFolder temp;
    ASSERT_TRUE(writeJsonDurably(temp / "p.json", nlohmann::json{{"zz", ""}, {"aerosoft-lowi", "Aerosoft"}}));
    EXPECT_EQ(slurp(temp / "p.json"), "{\n  \"aerosoft-lowi\": \"Aerosoft\",\n  \"zz\": \"\"\n}");

    ASSERT_TRUE(saveDismissed(temp.path(), {"b", "a"}));
    EXPECT_EQ(slurp(temp / "resources/launcher_packs.json"), "{\n  \"dismissed\": [\n    \"a\",\n    \"b\"\n  ]\n}");
    ASSERT_TRUE(saveDismissed(temp.path(), {}));
    EXPECT_EQ(slurp(temp / "resources/launcher_packs.json"), "{\n  \"dismissed\": []\n}");
}

TEST(SettingsFiles, aFailureAnywhereLeavesTheOldFileWholeAndNoTemporaryFile) {
    TempFolder temp;
    const std::string path = temp / "publishers.json";
    const std::string before = "{\n  \"old\": \"\"\n}";
    const nlohmann::json document = {{"new", "Aerosoft"}};
    int failures = 0;
    for (int n = 1;; ++n) {
        temp.write("publishers.json", before);
        FaultInjector fault(n);
        bool ok = writeJsonDurably(path, document);
        fault.disarm();
        EXPECT_EQ(slurp(path), ok ? document.dump(2) : before) << fault.describe();
        EXPECT_FALSE(exists(path + ".varonel-part")) << fault.describe();
        if (!ok) ++failures;
        if (!fault.fired()) break;
    }
    EXPECT_GE(failures, 4);  // open, write, flush and rename were all tried
}

TEST(SettingsFiles, unreadableOrOddContentCountsAsNoChoice) {
    struct Case {
        const char* content;
        Picks picks;
        Dismissed dismissed;
    };
    const Case cases[] = {
        {nullptr, {}, {}},
        {"not json", {}, {}},
        {"[\"a\"]", {}, {}},
        {"{\"a\": \"Aerosoft\", \"b\": 7, \"c\": \"\", \"dismissed\": [\"x\", 3, \"y\"]}",
         {{"a", "Aerosoft"}, {"c", ""}},
         {"x", "y"}},
        {"{\"dismissed\": \"x\"}", {{"dismissed", "x"}}, {}},  // a string member is a pick
    };
    for (const Case& c : cases) {
        TempFolder temp;
        if (c.content) {
            temp.write("resources/publishers.json", c.content);
            temp.write("resources/launcher_packs.json", c.content);
        }
        EXPECT_EQ(loadPicks(temp.path()), c.picks) << (c.content ? c.content : "missing");
        EXPECT_EQ(loadDismissed(temp.path()), c.dismissed) << (c.content ? c.content : "missing");
    }
}

TEST_F(PicksFixture, aPickAppliesToEveryAirportOfThePackAndIsLogged) {
    savePick(0, "Northwind");
    EXPECT_EQ(slurp(picksFile), "{\n  \"harbourmaps-vienna\": \"Northwind\"\n}");
    EXPECT_EQ(lastLogLine(), "LOWW -> Northwind. Press Update & Suppress.");
    for (size_t i : {0, 1}) {
        EXPECT_EQ(pack(i).matchStatus, MatchStatus::USER_PICK);
        EXPECT_EQ(pack(i).chosenMap, "Northwind");
    }
    EXPECT_EQ(pack(2).matchStatus, MatchStatus::NAME_MATCH);
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_EQ(packState.touchedPacks, std::set<uint64_t>{0});
}

TEST_F(PicksFixture, anEmptyPickChoosesTheBaseMap) {
    savePick(2, "");
    EXPECT_EQ(lastLogLine(), "LOWI -> base map. Press Update & Suppress.");
    EXPECT_EQ(loadPicks(plugin), (Picks{{"aerosoft-lowimountain", ""}}));
    EXPECT_EQ(pack(2).matchStatus, MatchStatus::USER_PICK);
    EXPECT_EQ(pack(2).chosenMap, "");
}

TEST_F(PicksFixture, pickingAMapForADismissedPackPutsItBackOnTheList) {
    ASSERT_TRUE(saveDismissed(plugin, {"harbourmaps-vienna", "other"}));
    setDoNotSuppress(1, true);  // already there: stays dismissed
    EXPECT_EQ(lastLogLine(), "LOWL: not suppressed.");
    EXPECT_TRUE(pack(0).doNotSuppress);

    savePick(0, "Aerosoft");
    EXPECT_EQ(loadDismissed(plugin), Dismissed{"other"});
    EXPECT_FALSE(pack(0).doNotSuppress);
    EXPECT_FALSE(pack(1).doNotSuppress);

    setDoNotSuppress(2, true);
    setDoNotSuppress(2, false);
    EXPECT_EQ(lastLogLine(), "LOWI: back on the list.");
    EXPECT_EQ(loadDismissed(plugin), Dismissed{"other"});
}

TEST_F(PicksFixture, aPickThatCannotBeWrittenChangesNothingButIsStillTouched) {
    savePick(0, "Aerosoft");
    const std::string before = slurp(picksFile);
    {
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
    EXPECT_EQ(packState.touchedPacks, (std::set<uint64_t>{0, 2}));
}

TEST_F(PicksFixture, anIndexBeyondTheListDoesNothing) {
    const size_t lines = logSnapshot().size();
    savePick(3, "Aerosoft");
    setDoNotSuppress(3, true);
    EXPECT_FALSE(exists(picksFile));
    EXPECT_FALSE(exists(dismissedFile));
    EXPECT_EQ(logSnapshot().size(), lines);
}

TEST_F(PicksFixture, aPackWhoseNameIsNotUtf8CanBePickedAndDismissedAndReadsBack) {
    const std::string latin1 = "Caf\xE9 Field";  // a folder name in a legacy code page
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        packState.packs.push_back(packRecord(latin1, "LFPG", {"Aerosoft", "Northwind"}));
    }
    savePick(3, "Northwind");
    EXPECT_EQ(lastLogLine(), "LFPG -> Northwind. Press Update & Suppress.");
    EXPECT_EQ(loadPicks(plugin).at("caf\xE9" "field"), "Northwind");
    EXPECT_EQ(pack(3).matchStatus, MatchStatus::USER_PICK);
    EXPECT_FALSE(nlohmann::json::parse(slurp(picksFile), nullptr, false).is_discarded()) << "still valid JSON";

    setDoNotSuppress(3, true);
    EXPECT_EQ(lastLogLine(), "LFPG: not suppressed.");
    EXPECT_EQ(loadDismissed(plugin), Dismissed{"caf\xE9" "field"});
    EXPECT_TRUE(pack(3).doNotSuppress);
}

TEST(SettingsFiles, namesThatAreUtf8AreStoredAsTheyAre) {
    TempFolder temp;
    const std::string plugin = temp / "plugin";
    ASSERT_TRUE(savePicks(plugin, {{"caf\xC3\xA9" "field", "Nord \xC3\xA9"}}));
    ASSERT_TRUE(saveDismissed(plugin, {"\xE6\x9D\xB1\xE4\xBA\xAC"}));
    EXPECT_EQ(slurp(plugin + "/resources/publishers.json"), "{\n  \"caf\xC3\xA9" "field\": \"Nord \xC3\xA9\"\n}");
    EXPECT_EQ(slurp(plugin + "/resources/launcher_packs.json"),
              "{\n  \"dismissed\": [\n    \"\xE6\x9D\xB1\xE4\xBA\xAC\"\n  ]\n}");
}
