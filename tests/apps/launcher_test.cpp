// The launcher program's start-up, run as a user starts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/platform.h"
#include "install/plugin_platform.h"
#include "install/self_update.h"
#include "install/signature.h"
#include "core/single_instance.h"
#include "tests/support/devserver.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tools/sign/signing.h"

namespace varonel {

namespace {

// The outcome of one launcher run. exitCode is only a placeholder until launch() fills it from
// startProgram; out holds standard output and error together, read back from a file.
struct LaunchRun {
    int exitCode = -1;
    std::string out;
};

// Starts the built launcher with a private home, data and lock folder.
struct LauncherWorld {
    TempFolder temp;
    ScopedEnv env;

    LauncherWorld() {
        // Only the runtime folder is created up front. The data and home variables just point into
        // temp, so files a test writes there (such as data/Varonel/xproot.txt) are where the
        // launcher looks.
        createFolders(temp / "run");
        env.set("XDG_RUNTIME_DIR", temp / "run");
        env.set("LOCALAPPDATA", temp / "data");
        env.set("HOME", temp / "home");
        // Without a display the launcher runs its start-up check and prints the log.
        env.set("DISPLAY", std::nullopt);
    }

    LaunchRun launch(const std::vector<std::string>& args) const {
        // Each part is wrapped in single quotes so the shell keeps a path with spaces, such as
        // "X-Plane 12", as one argument.
        std::string command = "'" + std::string(VARONEL_BINARY_DIR) + "/apps/varonel-launcher'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        // Both streams are sent to one file by the shell, because startProgram puts the child's
        // own handles on /dev/null (see platform_test). Reading that file afterwards is how a test
        // sees the log.
        command += " >'" + (temp / "out.txt") + "' 2>&1";
        LaunchRun result;
        // The launch waits up to 60000 ms. A launcher still running after that reports
        // STILL_RUNNING_EXIT_CODE instead of its own code, which fails the exit-code checks.
        result.exitCode = startProgram({"/bin/sh", "-c", command}, "", true, 60000).exitCode;
        result.out = slurp(temp / "out.txt");
        return result;
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(Launcher, StartsWithTheRememberedFolderAndChecksTheServer) {
    LauncherWorld world;
    DevServer server(std::string(VARONEL_SOURCE_DIR) + "/demo/server-data");
    // If the dev server could not start, its failure text explains why, and the test stops before
    // launching.
    ASSERT_TRUE(server.running()) << server.failure();
    world.temp.write("X-Plane 12/Resources/version.txt", "12.1.0\n");
    // The root is stored resolved and with a trailing slash because the launcher is expected to
    // print exactly this text back, as the folder it read from xproot.txt.
    const std::string root = resolvedPath(world.temp / "X-Plane 12") + "/";
    world.temp.write("data/Varonel/xproot.txt", root);

    LaunchRun started = world.launch({"--host", "127.0.0.1:" + std::to_string(server.port())});
    EXPECT_EQ(started.exitCode, 0);
    // The first log line names the folder; the checking task then fetches the maps.
    EXPECT_EQ(started.out.rfind("X-Plane: " + root + "\n", 0), 0u) << started.out;
    EXPECT_TRUE(contains(started.out, "Database: 4 airport(s)")) << started.out;
}

TEST(Launcher, ASecondLauncherWaitsForTheFirstThenSaysSoAndEndsQuietly) {
    LauncherWorld world;
    // The test process takes the single-instance hold itself, so the launched program finds it
    // already taken.
    ASSERT_TRUE(takeSingleInstance(1, 0));  // this test process is the first launcher
    LaunchRun started = world.launch({});
    EXPECT_EQ(started.exitCode, 0);
    // The output must be exactly this text and one newline. Any start-up log line would fail the
    // comparison.
    EXPECT_EQ(started.out, std::string(ALREADY_RUNNING_TEXT) + "\n");
}

TEST(Launcher, AtStartItRemovesTheBuildsAnUpdateMovedAsideThenUpdatesItselfFromTheServer) {
    LauncherWorld world;
    // A copy of the launcher, so the update replaces the copy and not the build.
    const std::string own = world.temp / "bin/varonel-launcher";
    std::string program;
    ASSERT_TRUE(readWholeFile(std::string(VARONEL_BINARY_DIR) + "/apps/varonel-launcher", program));
    world.temp.write("bin/varonel-launcher", program);
    // owner_all gives the owner read, write and execute rights, so the shell can start the copy.
    std::filesystem::permissions(own, std::filesystem::perms::owner_all);
    // Two leftover builds from earlier updates. Only .old.old must be gone at the end; .old is
    // overwritten by this update.
    world.temp.write("bin/varonel-launcher.old", "replaced last time");
    world.temp.write("bin/varonel-launcher.old.old", "replaced before that");

    SigningKeyPair maker;
    ASSERT_TRUE(makeSigningKeyPair(maker));
    // The launcher checks a release against this public key; the secret half signs the served
    // build below.
    world.temp.write(std::string("data/Varonel/") + RELEASE_KEY_FILE, maker.publicKey + "\n");
    TempFolder data;
    data.write("geometry.json", R"({"rev": "r1", "airports": {"EDDF": {"lead": [[[50.0, 8.5], [50.1, 8.6]]]}}})");
    const std::string platform = thisPlatform().launcherPlatform;
    // The served build is this platform's program magic followed by SMALLEST_LAUNCHER_BUILD filler
    // bytes, so it is shaped like a launcher build of at least that size.
    const std::string build = thisPlatform().programMagic + std::string(SMALLEST_LAUNCHER_BUILD, 'b');
    const std::string served = data.write("files/downloads/" + platform + "-9.0.0", build);
    // The version file names the new version and the signature. signRelease covers the served file
    // together with the platform and version strings.
    data.write("version/" + platform + ".json",
               nlohmann::json{{"version", "9.0.0"},
                              {"url", "https://api.varonel.net/downloads/" + platform + "-9.0.0"},
                              {"sig", signRelease(served, platform, "9.0.0", maker.secretKey)}}
                   .dump());
    DevServer server(data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    world.temp.write("X-Plane 12/Resources/version.txt", "12.1.0\n");

    // The copy is run instead of the build, and --xplane names the simulator folder directly, with
    // no remembered xproot.txt.
    const std::string command = "'" + own + "' --xplane '" + (world.temp / "X-Plane 12") + "' --host 127.0.0.1:" +
                                std::to_string(server.port()) + " >'" + (world.temp / "out.txt") + "' 2>&1";
    EXPECT_EQ(startProgram({"/bin/sh", "-c", command}, "", true, 60000).exitCode, 0);
    const std::string out = slurp(world.temp / "out.txt");
    EXPECT_TRUE(contains(out, "Launcher updated to 9.0.0 - restart it to pick it up.")) << out;
    // The copy on disk now holds exactly the served bytes.
    EXPECT_TRUE(slurp(own) == build);
    // The old builds went at start; the one this update moved aside is the program that ran.
    EXPECT_FALSE(exists(own + ".old.old"));
    // The build moved aside is byte for byte the copy that ran, as read at the start of the test.
    EXPECT_TRUE(slurp(own + ".old") == program);
}

}  // namespace varonel
