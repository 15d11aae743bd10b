// The launcher program's start-up, run as a user starts it.
#include <gtest/gtest.h>

#include "core/platform.h"
#include "core/single_instance.h"
#include "tests/support/devserver.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

struct LaunchRun {
    int exitCode = -1;
    std::string out;
};

// Starts the built launcher with a private home, data and lock folder.
struct LauncherWorld {
    TempFolder temp;
    ScopedEnv env;

    LauncherWorld() {
        createFolders(temp / "run");
        env.set("XDG_RUNTIME_DIR", temp / "run");
        env.set("LOCALAPPDATA", temp / "data");
        env.set("HOME", temp / "home");
        // Without a display the launcher runs its start-up check and prints the log.
        env.set("DISPLAY", std::nullopt);
    }

    LaunchRun launch(const std::vector<std::string>& args) const {
        std::string command = "'" + std::string(VARONEL_BINARY_DIR) + "/apps/varonel-launcher'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        command += " >'" + (temp / "out.txt") + "' 2>&1";
        LaunchRun result;
        result.exitCode = startProgram({"/bin/sh", "-c", command}, "", true, 60000).exitCode;
        result.out = slurp(temp / "out.txt");
        return result;
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(Launcher, startsWithTheRememberedFolderAndChecksTheServer) {
    LauncherWorld world;
    DevServer server(std::string(VARONEL_SOURCE_DIR) + "/demo/server-data");
    ASSERT_TRUE(server.running()) << server.failure();
    world.temp.write("X-Plane 12/Resources/version.txt", "12.1.0\n");
    const std::string root = resolvedPath(world.temp / "X-Plane 12") + "/";
    world.temp.write("data/Varonel/xproot.txt", root);

    LaunchRun started = world.launch({"--host", "127.0.0.1:" + std::to_string(server.port())});
    EXPECT_EQ(started.exitCode, 0);
    // The first log line names the folder; the checking task then fetches the maps.
    EXPECT_EQ(started.out.rfind("X-Plane: " + root + "\n", 0), 0u) << started.out;
    EXPECT_TRUE(contains(started.out, "Database: 4 airport(s)")) << started.out;
}

TEST(Launcher, aSecondLauncherWaitsForTheFirstThenSaysSoAndEndsQuietly) {
    LauncherWorld world;
    ASSERT_TRUE(takeSingleInstance(1, 0));  // this test process is the first launcher
    LaunchRun started = world.launch({});
    EXPECT_EQ(started.exitCode, 0);
    EXPECT_EQ(started.out, std::string(ALREADY_RUNNING_TEXT) + "\n");
}
