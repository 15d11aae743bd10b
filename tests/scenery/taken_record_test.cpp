#include "scenery/taken_record.h"

#include <gtest/gtest.h>

#include "tests/scenery/file_checks.h"
#include "tests/support/fault_injector.h"
#include "tests/support/temp_folder.h"

namespace {

TakenRuns someRuns() {
    TakenRuns runs;
    runs["KSEA"] = {LightRun{101, {{47.123456789, 8.0}, {47.0, -122.30000004}}, false},
                    LightRun{105, {{-33.9, 151.17777777}, {-33.95, 151.2}}, true}};
    runs["EGLL"] = {LightRun{104, {{51.47, -0.4543}, {51.471, -0.4544}}, false}};
    return runs;
}

TEST(TakenRecord, theRecordIsCompactSortedAndRounded) {
    TempFolder plugin;
    ASSERT_TRUE(writeTakenRecord(plugin.path(), "r42", someRuns()));
    EXPECT_EQ(slurp(plugin / "vrn_taken.json"),
              "{\"airports\":{\"EGLL\":[{\"c\":104,\"p\":[[51.47,-0.4543],[51.471,-0.4544]]}],"
              "\"KSEA\":[{\"c\":101,\"p\":[[47.1234568,8.0],[47.0,-122.3]]},"
              "{\"c\":105,\"f\":1,\"p\":[[-33.9,151.1777778],[-33.95,151.2]]}]},\"rev\":\"r42\"}");

    ASSERT_TRUE(writeTakenRecord(plugin.path(), "r43", {}));
    EXPECT_EQ(slurp(plugin / "vrn_taken.json"), "{\"airports\":{},\"rev\":\"r43\"}");
}

TEST(TakenRecord, coordinatesRoundToSevenDecimalsAwayFromZero) {
    struct Case {
        double in;
        double out;
    };
    const Case cases[] = {{47.123456789, 47.1234568}, {-47.123456789, -47.1234568}, {8.0, 8.0},
                          {0.00000004, 0.0},          {-0.00000006, -0.0000001},    {179.99999999, 180.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(roundCoordinate(c.in), c.out) << c.in;
}

TEST(TakenRecord, aFailedWriteNeverLeavesHalfARecord) {
    TempFolder plugin;
    const std::string path = plugin / "vrn_taken.json";
    plugin.write("vrn_taken.json", "old record");
    bool ok = false;
    forEachFault([&] { ok = writeTakenRecord(plugin.path(), "r1", someRuns()); },
                 [&](const FaultInjector& fault) {
                     std::string now = slurp(path);
                     EXPECT_TRUE(ok ? now.rfind("{\"airports\"", 0) == 0 : now == "old record") << fault.describe();
                     EXPECT_TRUE(leftoverExplained(temporaryFilesUnder(plugin.path()), fault)) << fault.describe();
                     plugin.write("vrn_taken.json", "old record");
                 });
}

}  // namespace
