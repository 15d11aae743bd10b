// Finding the X-Plane installation: the climb from the launcher, the
// remembered folder, the Steam libraries, and the canonical folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/app_state.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "xplane/user_settings.h"
#include "xplane/xplane_folder.h"

namespace varonel {

namespace {

// A home folder and a user data folder of the test's own, so that nothing
// of the real user is read.
struct LocateXPlane : ::testing::Test {
    TempFolder tmp;
    ScopedEnv env;
    std::string home = tmp / "home";
    std::string data = tmp / "local";

    // HOME and LOCALAPPDATA point into the temporary folder and XDG_DATA_HOME is unset, so the
    // remembered-folder and Steam lookups see only files the test writes.
    void SetUp() override {
        env.set("HOME", home);
        env.set("LOCALAPPDATA", data);
        env.set("XDG_DATA_HOME", std::nullopt);
    }

    // An installation recognised by its version file.
    std::string install(const std::string& relative) {
        // The returned folder ends in a slash, the form in which locateXPlane reports a found
        // installation.
        tmp.write(relative + "/Resources/version.txt", "12.1.0");
        return tmp / relative + "/";
    }

    // appState is shared, so its searchedPlaces log is copied out under stateMutex.
    std::vector<std::string> places() {
        std::lock_guard<std::mutex> lock(stateMutex);
        return appState.searchedPlaces;
    }
};

}  // namespace

TEST_F(LocateXPlane, AnyOneInstallationFileMakesAFolderAnInstallation) {
    // Each marker on its own, as an empty file, is enough, and a trailing slash on the folder
    // changes nothing.
    for (const char* marker : {"Resources/version.txt", "X-Plane.exe", "X-Plane.app", "X-Plane-x86_64"}) {
        TempFolder folder;
        EXPECT_FALSE(isXPlaneFolder(folder.path())) << marker;
        folder.write(marker, "");
        EXPECT_TRUE(isXPlaneFolder(folder.path())) << marker;
        EXPECT_TRUE(isXPlaneFolder(folder.path() + "/")) << marker;
    }
}

TEST_F(LocateXPlane, ALauncherFourFoldersDeepFindsTheInstallationButFiveDeepDoesNot) {
    std::string root = install("X-Plane 12");
    // From a launcher in root/a/b/c/d the climb checks d, c, b, a and then root, the fifth folder,
    // and finds it; the log names the folder without its trailing slash.
    EXPECT_EQ(locateXPlane(root + "a/b/c/d/varonel"), root);
    EXPECT_EQ(places().back(), "beside the launcher: " + tmp / "X-Plane 12");

    // One level deeper the five folders checked are e through a, root would be the sixth, so the
    // search goes on to the remembered file at entry 5.
    EXPECT_EQ(locateXPlane(root + "a/b/c/d/e/varonel"), "");
    std::vector<std::string> looked = places();
    ASSERT_GE(looked.size(), 6u);
    EXPECT_EQ(looked[0], "beside the launcher: " + root + "a/b/c/d/e");
    EXPECT_EQ(looked[4], "beside the launcher: " + root + "a");
    EXPECT_EQ(looked[5], "remembered (" + data + "/Varonel/xproot.txt)");
}

TEST_F(LocateXPlane, TheClimbStopsAtTheTopOfARelativePath) {
    // A bare relative name has "." as its folder, and the climb goes no higher than that.
    EXPECT_EQ(locateXPlane("varonel"), "");
    EXPECT_EQ(places().front(), "beside the launcher: .");
}

TEST_F(LocateXPlane, ARememberedFolderWithoutItsTrailingSlashIsFound) {
    std::string root = install("sim");
    // The remembered path is stored without a trailing slash, yet the result comes back with one.
    tmp.write("local/Varonel/xproot.txt", tmp / "sim");
    EXPECT_EQ(locateXPlane(tmp / "elsewhere/varonel"), root);
}

TEST_F(LocateXPlane, ARememberedFolderThatIsNoLongerAnInstallationGivesWayToSteam) {
#ifdef _WIN32
    GTEST_SKIP() << "Steam is found under $HOME here; on Windows through the registry (RegistryKeys)";
#endif
    // The remembered folder does not exist, so the search falls through to the Steam folder under
    // $HOME/.steam/steam, which is the last place logged.
    tmp.write("local/Varonel/xproot.txt", tmp / "gone/");
    std::string steam = home + "/.steam/steam";
    std::string root = install("home/.steam/steam/steamapps/common/X-Plane 12");
    EXPECT_EQ(locateXPlane(tmp / "elsewhere/varonel"), root);
    EXPECT_EQ(places().back(), "Steam library: " + steam + "/steamapps/common/X-Plane 12/");
}

TEST_F(LocateXPlane, TheFlatpakSteamIsSearchedWhenItIsTheOnlyOne) {
#ifdef _WIN32
    GTEST_SKIP() << "Steam is found under $HOME here; on Windows through the registry (RegistryKeys)";
#endif
    // Only the Flatpak Steam location exists under the test's home folder.
    std::string root = install("home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/X-Plane 12");
    EXPECT_EQ(locateXPlane(tmp / "elsewhere/varonel"), root);
}

TEST_F(LocateXPlane, AnInstallationInASecondSteamLibraryIsFound) {
#ifdef _WIN32
    GTEST_SKIP() << "Steam is found under $HOME here; on Windows through the registry (RegistryKeys)";
#endif
    std::string library = tmp / "games/SteamLibrary";
    // The default Steam folder's libraryfolders.vdf names a second library outside the home
    // folder, and the installation there is found.
    tmp.write("home/.steam/steam/steamapps/libraryfolders.vdf",
              "\"libraryfolders\"\n{\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + library + "\"\n\t}\n}\n");
    std::string root = install("games/SteamLibrary/steamapps/common/X-Plane 12");
    EXPECT_EQ(locateXPlane(tmp / "elsewhere/varonel"), root);
}

TEST_F(LocateXPlane, SteamLibrariesStartWithTheSteamFolderAndListEachLibraryOnce) {
    std::string steam = tmp / "Steam";
    tmp.write("Steam/steamapps/libraryfolders.vdf",
              "\"libraryfolders\"\n"
              "{\n"
              "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\Games\\\\Steam\"\n\t}\n"
              "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games\"\n\t}\n"
              "\t\"2\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\Games\\\\Steam\"\n\t}\n"
              "\t\"3\"\n\t{\n\t\t\"path\"\t\t\"/only-one-quote\n\t}\n"
              "\t\"4\"\n\t{\n\t\t\"label\"\t\t\"/not/a/path\"\n\t}\n"
              "\t\"5\"\n\t{\n\t\t\"path\"\t\t\"\"\n\t}\n"
              "}\n");
    // The Steam folder comes first, then each usable path once: the escaped backslashes turn into
    // forward slashes, entry 2 repeats entry 0 and is dropped, and the unclosed quote, the "label"
    // key and the empty path are all skipped.
    std::vector<std::string> expected = {steam, "D:/Games/Steam", "/mnt/games"};
    // A trailing "//" or backslash on the Steam folder is dropped, so both calls give the same
    // list.
    EXPECT_EQ(steamLibraries(steam + "//"), expected);
    EXPECT_EQ(steamLibraries(tmp / "Steam\\"), expected);
}

TEST_F(LocateXPlane, SteamLibrariesOfAnUnknownOrMissingSteamFolderAreNone) {
    // An empty or missing Steam folder gives no libraries, while an existing one without
    // libraryfolders.vdf gives just itself.
    EXPECT_TRUE(steamLibraries("").empty());
    EXPECT_TRUE(steamLibraries(tmp / "no-steam").empty());
    tmp.write("Steam/readme.txt", "");
    EXPECT_EQ(steamLibraries(tmp / "Steam"), std::vector<std::string>{tmp / "Steam"});
}

TEST_F(LocateXPlane, AFolderIsCanonicalWithLinksResolvedAndATrailingSlash) {
    // Links, "." and ".." are resolved and a trailing slash added; a missing folder comes back as
    // given and an empty path stays empty. Systems that make no folder links skip the test.
    std::string root = install("real/X-Plane 12");
    std::error_code linkError;
    std::filesystem::create_directory_symlink(tmp / "real", tmp / "link", linkError);
    if (linkError) GTEST_SKIP() << "this system makes no folder links: " << linkError.message();
    EXPECT_EQ(canonicalFolder(tmp / "link/./X-Plane 12"), root);
    EXPECT_EQ(canonicalFolder(tmp / "link/../real/X-Plane 12/"), root);
    EXPECT_EQ(canonicalFolder(tmp / "missing/"), tmp / "missing/");
    EXPECT_EQ(canonicalFolder(""), "");
}

}  // namespace varonel
