// The refresh of the start-up check and of Update & Suppress: the maps and
// the plugin version from the server, then the launcher's own update.
#include "actions/server_refresh.h"

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "net/server_state.h"
#include "tests/support/devserver.h"

namespace varonel {

namespace {

struct ServerRefresh : ::testing::Test {
    TempFolder data;
    std::unique_ptr<DevServer> server;

    void SetUp() override {
        // One airport under rev r1, which is where the later log line "1 airport(s) ... [rev r1]"
        // comes from.
        data.write("geometry.json", R"({"rev": "r1", "airports": {"EDDF": {"lead": [[[50.0, 8.5], [50.1, 8.6]]]}}})");
        server = std::make_unique<DevServer>(data.path());
        ASSERT_TRUE(server->running()) << server->failure();
        std::lock_guard<std::mutex> lock(stateMutex);
        serverState = ServerState{};
        appState.server = server->endpoint();
        appState.logLines.clear();
    }
    void TearDown() override {
        std::lock_guard<std::mutex> lock(stateMutex);
        serverState = ServerState{};
    }
    ServerState state() const {
        std::lock_guard<std::mutex> lock(stateMutex);
        return serverState;
    }
};

}  // namespace

TEST_F(ServerRefresh, TheLauncherUpdateCheckRunsEvenWhenTheServerIsGone) {
    // The server is stopped before the refresh, yet the launcher step is still called exactly
    // once.
    server->stop();
    std::vector<std::string> seenHosts;
    // The step records the host and port it was given, reports one progress line and fails with a
    // message, so the log shows how each of these is passed on.
    refreshServerData([&](const ServerEndpoint& s, const LogSink& progress, bool& updated, std::string& message) {
        seenHosts.push_back(s.host + ":" + std::to_string(s.port));
        progress("Launcher 9.9.9 is out - updating...");
        updated = false;
        message = "no answer from " + s.host;
        return false;
    });
    EXPECT_EQ(seenHosts.size(), 1u);
    // The server failure is logged first, then the step's progress line, then the step's message
    // prefixed with "launcher update: ".
    EXPECT_EQ(logSnapshot(), (std::vector<std::string>{"!! no answer from 127.0.0.1",
                                                       "Launcher 9.9.9 is out - updating...",
                                                       "!! launcher update: no answer from 127.0.0.1"}));
    EXPECT_FALSE(state().launcherUpdated);
    // With no answer from the server, the published plugin stays unknown.
    EXPECT_FALSE(state().publishedPluginKnown);
}

TEST_F(ServerRefresh, ASuccessfulLauncherUpdateIsRememberedAndWithoutAStepNoneIsAskedFor) {
    // Called without a step, the refresh sends no launcher request at all, which the request
    // targets below confirm.
    refreshServerData();
    EXPECT_FALSE(state().launcherUpdated) << "without a step there is no launcher update";
    for (const SeenRequest& r : server->requests())
        EXPECT_EQ(r.target.find("xplane-launcher"), std::string::npos) << r.target;
    EXPECT_EQ(logSnapshot().back(), "Database: 1 airport(s), 0 bar(s), 0 add-on map(s)  [rev r1]");
    // A step that sets updated to true and returns true is remembered in launcherUpdated.
    refreshServerData([](const ServerEndpoint&, const LogSink&, bool& updated, std::string&) {
        updated = true;
        return true;
    });
    EXPECT_TRUE(state().launcherUpdated);
}

}  // namespace varonel
