/*
 * Tests the two settings files under the plugin's resources folder: publishers.json holds picks
 * keyed by pack key, and launcher_packs.json holds the dismissed list. writeJsonDurably writes
 * them, and the load functions read them back, keeping only the values they can use.
 */
#include "packs/picks.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "packs/json_file.h"
#include "tests/support/fault_injector.h"
#include "tests/support/temp_folder.h"

namespace varonel {

// Output matches dump(2): sorted keys and no final newline. The dismissed names are written
// sorted, so {"b", "a"} comes out as a, b.
TEST(SettingsFiles, AreWrittenWithTwoSpacesSortedKeysAndNoTrailingNewline) {
    TempFolder temp;
    ASSERT_TRUE(writeJsonDurably(temp / "p.json", nlohmann::json{{"zz", ""}, {"aerosoft-lowi", "Aerosoft"}}));
    EXPECT_EQ(slurp(temp / "p.json"), "{\n  \"aerosoft-lowi\": \"Aerosoft\",\n  \"zz\": \"\"\n}");

    ASSERT_TRUE(saveDismissed(temp.path(), {"b", "a"}));
    EXPECT_EQ(slurp(temp / "resources/launcher_packs.json"), "{\n  \"dismissed\": [\n    \"a\",\n    \"b\"\n  ]\n}");
    ASSERT_TRUE(saveDismissed(temp.path(), {}));
    EXPECT_EQ(slurp(temp / "resources/launcher_packs.json"), "{\n  \"dismissed\": []\n}");
}

// FaultInjector(n) makes the n-th file step fail. The loop raises n until no fault fires, so every
// step is made to fail once. After each try, the file holds either the new document or the old
// text, and no ".varonel-part" file is left.
TEST(SettingsFiles, AFailureAnywhereLeavesTheOldFileWholeAndNoTemporaryFile) {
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

// Both files get the same content. Non-string picks and non-string dismissed entries are skipped.
// A "dismissed" member that is a string is read as a pick, not a list.
TEST(SettingsFiles, UnreadableOrOddContentCountsAsNoChoice) {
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

TEST(SettingsFiles, NamesThatAreUtf8AreStoredAsTheyAre) {
    TempFolder temp;
    const std::string plugin = temp / "plugin";
    ASSERT_TRUE(savePicks(plugin, {{"caf\xC3\xA9" "field", "Nord \xC3\xA9"}}));
    ASSERT_TRUE(saveDismissed(plugin, {"\xE6\x9D\xB1\xE4\xBA\xAC"}));
    EXPECT_EQ(slurp(plugin + "/resources/publishers.json"), "{\n  \"caf\xC3\xA9" "field\": \"Nord \xC3\xA9\"\n}");
    EXPECT_EQ(slurp(plugin + "/resources/launcher_packs.json"),
              "{\n  \"dismissed\": [\n    \"\xE6\x9D\xB1\xE4\xBA\xAC\"\n  ]\n}");
}

}  // namespace varonel
