// Update & Suppress and Restore originals where the names are not plain
// ASCII or the paths are long: a pilot's folder under "Jürgen" or "Łukasz", a
// pack named with an umlaut, paths past Windows' old 260 characters. The
// system must be handed these names exactly, whatever its code page.
#include <gtest/gtest.h>

#include "actions/suppress_action.h"
#include "core/platform.h"
#include "tests/actions/actions_world.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// A pack name of 220 characters: with the world's own folder every path in
// the pack passes 300 characters.
std::string longPackName() { return "Aerosoft - LOWI " + std::string(204, 'x'); }

}  // namespace

TEST(UnusualNames, PacksUnderNamesOutsideAsciiOrLongPathsAreCutAndGivenBackExactly) {
    struct Case {
        const char* situation;
        std::string folder;  // where the world (X-Plane, the server's data) lies, below a temporary folder
        std::string pack;
    } cases[] = {
        {"a pack named with an umlaut", "plain", "Aerosoft - LOWI Innsbrück"},
        {"X-Plane under a user's folder with an umlaut", "users/Jürgen", "Aerosoft - LOWI Mountain"},
        {"X-Plane under a name outside the Western code page", "Łukasz", "Aerosoft - LOWI Innsbrück"},
        {"apt.dat paths over 260 characters", "long", longPackName()},
    };
    TempFolder home;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.situation);
        ScopedEnv env;
        const std::string temp = home / k.folder;
        ASSERT_TRUE(createFolders(temp));
        for (const char* name : {"TEMP", "TMP", "TMPDIR"}) env.set(name, temp);
        env.set("LOCALAPPDATA", home / "Łukasz/AppData/Local");
        EXPECT_EQ(userDataFolder(), home / "Łukasz/AppData/Local/Varonel");

        ActionsWorld world;
        ASSERT_EQ(world.root().rfind(temp, 0), 0u) << world.root();
        world.geometry("r1", {{"LOWI", airportGeometry({"Aerosoft"})}, {"LOWW", airportGeometry()}});
        world.publishers("LOWI", {"Aerosoft"});
        world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
        const std::string pack = world.xp.addPack(k.pack, aptDat({airportBlock("LOWI")}));
        world.aim(world.endpoint());
        const auto original = world.scenery();

        bool ok = false;
        const auto lines = world.updateAndSuppressLogging(ok);
        ASSERT_TRUE(ok) << testing::PrintToString(lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Suppressed 2 airport(s) across 2 file(s), 3 exclusion(s)."),
                  lines.end())
            << testing::PrintToString(lines);
        EXPECT_TRUE(exists(pack + ".varonel-orig"));
        EXPECT_NE(slurp(pack), original.at(pack));
        world.expectRestoredTo(original);
    }
}

}  // namespace varonel
