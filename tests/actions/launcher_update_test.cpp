// The launcher's own builds as the actions handle them: the refresh asks for
// a newer launcher only when the launcher hands it its update step, and
// "Restart now" starts the build now in place and lets this one close.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "actions/launcher_update.h"
#include "actions/startup_actions.h"
#include "core/app_state.h"
#include "core/platform.h"
#include "install/plugin_platform.h"
#include "install/self_update.h"
#include "install/signature.h"
#include "net/server_state.h"
#include "tests/install/package_builder.h"
#include "tests/support/devserver.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tools/sign/signing.h"

namespace varonel {

namespace {

namespace fs = std::filesystem;

// Names the served version file and download, and the platform= query that shows the launcher was
// asked about.
const std::string PLATFORM = thisPlatform().launcherPlatform;

// LauncherUpdate fixture: it makes a fresh maker key pair and stores its public key as the release
// key under a redirected LOCALAPPDATA. It also serves a version file that names build 1.0.10 with
// its signature, and leaves a running build at ownPath.
struct LauncherUpdate : ::testing::Test {
    TempFolder tmp;
    TempFolder data;
    std::unique_ptr<DevServer> server;
    ScopedEnv env;
    SigningKeyPair maker;
    std::string ownPath = tmp / "bin/varonel-launcher";
    // The served build begins with this platform's program magic, followed by generated bytes.
    std::string newBuild = thisPlatform().programMagic + noise(SMALLEST_LAUNCHER_BUILD, 9);

    void SetUp() override {
        ASSERT_TRUE(makeSigningKeyPair(maker));
        env.set("LOCALAPPDATA", tmp / "local");
        tmp.write(std::string("local/Varonel/") + RELEASE_KEY_FILE, maker.publicKey + "\n");
        tmp.write("bin/varonel-launcher", "running build");
        data.write("geometry.json", R"({"rev": "r1", "airports": {"EDDF": {"lead": [[[50.0, 8.5], [50.1, 8.6]]]}}})");
        const std::string file = "downloads/" + PLATFORM + "-1.0.10";
        const std::string served = data.write("files/" + file, newBuild);
        // The signature covers the served file together with platform and version, and is made
        // with the maker's secret key matching the stored public key.
        data.write("version/" + PLATFORM + ".json",
                   nlohmann::json{{"version", "1.0.10"},
                                  {"url", "https://api.varonel.net/" + file},
                                  {"sig", signRelease(served, PLATFORM, "1.0.10", maker.secretKey)}}
                       .dump());
        server = std::make_unique<DevServer>(data.path());
        ASSERT_TRUE(server->running()) << server->failure();
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.server = server->endpoint();
        appState.logLines.clear();
        // This resets launcherUpdated, which updated() reads, along with the rest of the server
        // state.
        serverState = ServerState{};
    }
    void TearDown() override {
        appState.quitRequested = false;
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.server = ServerEndpoint{};
        serverState = ServerState{};
    }

    // True when any request the dev server saw targets this platform's launcher.
    bool askedForTheLauncher() const {
        for (const SeenRequest& r : server->requests())
            if (r.target.find("platform=" + PLATFORM) != std::string::npos) return true;
        return false;
    }
    bool updated() const {
        std::lock_guard<std::mutex> lock(stateMutex);
        return serverState.launcherUpdated;
    }
};

}  // namespace

TEST_F(LauncherUpdate, TheCheckAsksForANewBuildOnlyWhenTheLauncherPassesItsStep) {
    startupCheck(appState.installation);
    EXPECT_FALSE(askedForTheLauncher()) << "the command-line tool must never replace itself";
    EXPECT_FALSE(updated());
    EXPECT_EQ(slurp(ownPath), "running build");

    // Only with the update step does the check fetch the build. It writes the build over ownPath
    // and keeps the running one as ownPath.old.
    startupCheck(appState.installation, launcherUpdateStep(ownPath));
    EXPECT_TRUE(askedForTheLauncher());
    EXPECT_TRUE(updated());
    EXPECT_TRUE(slurp(ownPath) == newBuild);
    EXPECT_EQ(slurp(ownPath + ".old"), "running build");
    const std::vector<std::string> log = logSnapshot();
    EXPECT_NE(std::find(log.begin(), log.end(), "Launcher updated to 1.0.10 - restart it to pick it up."), log.end());
}

TEST_F(LauncherUpdate, AFailedUpdateIsLoggedAndLeavesTheRunningProgram) {
    // The same version with no sig field, which the update refuses before touching the program.
    data.write("version/" + PLATFORM + ".json",
               nlohmann::json{{"version", "1.0.10"}, {"url", "https://api.varonel.net/downloads/" + PLATFORM}}.dump());
    startupCheck(appState.installation, launcherUpdateStep(ownPath));
    EXPECT_FALSE(updated());
    EXPECT_EQ(slurp(ownPath), "running build");
    EXPECT_EQ(logSnapshot().back(), "!! launcher update: the published launcher build is not signed - refusing it");
}

TEST_F(LauncherUpdate, RestartNowStartsTheBuildInPlaceWithTheServerOptionAndAsksToQuit) {
    const std::string script = tmp.write("bin/restarted", "#!/bin/sh\necho \"$@\" > \"" + tmp / "arguments" + "\"\n");
    fs::permissions(script, fs::perms::owner_all);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.server = {"127.0.0.1", 8443};
    }
    // Starting a missing program returns false and leaves the quit flag alone.
    EXPECT_FALSE(restartLauncherFrom(tmp / "bin/missing"));
    EXPECT_FALSE(appState.quitRequested) << "a restart that could not start keeps the launcher running";

    EXPECT_TRUE(restartLauncherFrom(script));
    EXPECT_TRUE(appState.quitRequested);
    // The restarted program runs on its own, so this polls up to 500 times at 10 ms until its
    // argument line is complete.
    for (int i = 0; i < 500 && slurp(tmp / "arguments").find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(slurp(tmp / "arguments"), "--host 127.0.0.1:8443\n");
}

TEST(RestartArguments, TheServerOptionGoesAlongOnlyForAnotherServer) {
    struct Case {
        ServerEndpoint server;
        std::vector<std::string> arguments;
    };
    // The default host on 443 needs no option. Another host, or any port, is passed as --host
    // host:port.
    const Case cases[] = {
        {{defaultServerHost, 443}, {}},
        {{"127.0.0.1", 443}, {"--host", "127.0.0.1:443"}},
        {{"maps.example", 8080}, {"--host", "maps.example:8080"}},
    };
    for (const Case& c : cases) EXPECT_EQ(restartArguments(c.server), c.arguments) << c.server.host;
}

}  // namespace varonel
