// The remembered X-Plane folder and the restore-on-quit option on disk.
#include <gtest/gtest.h>

#include <functional>

#include "core/durable_file.h"
#include "core/platform.h"
#include "tests/support/fault_injector.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "xplane/user_settings.h"

namespace varonel {

namespace {

// LOCALAPPDATA points into the temporary folder, so every setting lands under tmp/local/Varonel,
// kept in `folder`, and the user's own files are never touched.
struct UserSettings : ::testing::Test {
    TempFolder tmp;
    ScopedEnv env;
    std::string folder = tmp / "local/Varonel";

    void SetUp() override { env.set("LOCALAPPDATA", tmp / "local"); }
};

}  // namespace

TEST_F(UserSettings, OnlyAFirstLineOfExactly0OrFalseTurnsRestoreOnQuitOff) {
    struct Case {
        const char* content;
        bool on;
    };
    // Only an exact "0" or "false" first line, ended by "\n" or "\r\n" or nothing, turns the
    // option off; a leading or trailing space, other letter case, "1", "no" and empty content all
    // leave it on.
    const Case cases[] = {{"0", false},      {"0\n", false}, {"0\r\n", false}, {"false", false},
                          {"0\nextra", false}, {" 0", true},   {"0 ", true},     {"False", true},
                          {"1", true},       {"", true},     {"no", true}};
    for (const Case& c : cases) {
        tmp.write("local/Varonel/restore-on-quit.txt", c.content);
        EXPECT_EQ(readRestoreOnQuit(), c.on) << "content: \"" << c.content << "\"";
    }
    // A missing file also reads as on.
    removeFile(folder + "/restore-on-quit.txt");
    EXPECT_TRUE(readRestoreOnQuit());
}

TEST_F(UserSettings, TheOptionIsStoredAsOneCharacterInAFolderMadeForIt) {
    saveRestoreOnQuit(false);
    // The option is written as one character with no newline: "0" for off, "1" for on.
    EXPECT_EQ(slurp(folder + "/restore-on-quit.txt"), "0");
    EXPECT_FALSE(readRestoreOnQuit());
    saveRestoreOnQuit(true);
    EXPECT_EQ(slurp(folder + "/restore-on-quit.txt"), "1");
    EXPECT_TRUE(readRestoreOnQuit());
}

TEST_F(UserSettings, TheRememberedFolderIsWrittenExactlyAndReplacedWhole) {
    // The longer first path must not leave a tail behind "/sim/": the second write replaces the
    // whole file.
    rememberXPlaneRoot("/games/X-Plane 12/with a long name/");
    rememberXPlaneRoot("/sim/");
    EXPECT_EQ(rememberedRootFile(), folder + "/xproot.txt");
    EXPECT_EQ(slurp(folder + "/xproot.txt"), "/sim/");
}

TEST_F(UserSettings, WithoutAUserDataFolderNothingIsReadOrWritten) {
    // With all three variables unset, rememberedRootFile gives an empty path; the saves then
    // create no folder, and reading falls back to on.
    env.set("LOCALAPPDATA", std::nullopt);
    env.set("XDG_DATA_HOME", std::nullopt);
    env.set("HOME", std::nullopt);
    EXPECT_EQ(rememberedRootFile(), "");
    saveRestoreOnQuit(false);
    rememberXPlaneRoot("/sim/");
    EXPECT_TRUE(readRestoreOnQuit());
    EXPECT_FALSE(exists(tmp / "local"));
}

TEST_F(UserSettings, AFailingDiskLeavesEachSettingWholeOldOrNewAndNoTemporaryFile) {
    struct Case {
        const char* file;
        std::function<void()> write;
        std::string before;
        std::string after;
    };
    // Each case names the file, the write under test, the content before it and the content a
    // successful write leaves.
    const Case cases[] = {
        {"/xproot.txt", [] { rememberXPlaneRoot("/games/X-Plane 12/"); }, "/sim/", "/games/X-Plane 12/"},
        {"/restore-on-quit.txt", [] { saveRestoreOnQuit(false); }, "1", "0"},
    };
    for (const Case& c : cases) {
        const std::string path = folder + c.file;
        tmp.write(std::string("local/Varonel") + c.file, c.before);
        // forEachFault repeats the write once per injected failure of each listed file operation;
        // after each, the file must hold exactly the old or the new text with no part file left,
        // and the old text is put back before the next fault.
        forEachFault(c.write, [&](const FaultInjector& fault) {
            const std::string now = slurp(path);
            EXPECT_TRUE(now == c.before || now == c.after) << fault.describe() << ": " << now;
            EXPECT_FALSE(exists(path + PART_SUFFIX)) << fault.describe();
            tmp.write(std::string("local/Varonel") + c.file, c.before);
        }, {FileOp::OPEN, FileOp::WRITE, FileOp::FLUSH, FileOp::RENAME, FileOp::CLOSE});
    }
}

}  // namespace varonel
