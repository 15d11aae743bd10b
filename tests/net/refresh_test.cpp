// The refresh against the stand-in server: the database with its revision
// and unchanged answer, and the plugin version.
#include <gtest/gtest.h>

#include "core/app_state.h"
#include "net/refresh.h"
#include "net/server_state.h"
#include "tests/support/devserver.h"

namespace varonel {

namespace {

// Two airports, three bars (variants not counted), one add-on map.
std::string geometry(const std::string& rev) {
    // The rev text is inserted into the JSON as it is; EDDF has 1 bar and EDDM has 2, making 3,
    // while the Aerosoft variant's bar counts as the single add-on map and not as a bar.
    return R"({"rev": ")" + rev + R"(", "airports": {
        "EDDF": {"bars": [[[50.0, 8.5], [50.001, 8.5]]], "lead": [[[50.0, 8.5], [50.1, 8.6]]]},
        "EDDM": {"bars": [[[48.0, 11.0], [48.001, 11.0]], [[48.0, 11.1], [48.001, 11.1]]],
                 "variants": {"Aerosoft": {"bars": [[[48.0, 11.0], [48.002, 11.0]]]}}}}})";
}

// This is the log line expected after each successful load of geometry(rev).
std::string summary(const std::string& rev) {
    return "Database: 2 airport(s), 3 bar(s), 1 add-on map(s)  [rev " + rev + "]";
}

// The fixture uses one server per test, and SetUp resets the shared state so each test starts with
// no database and an empty log.
struct RefreshTest : ::testing::Test {
    TempFolder data;
    std::unique_ptr<DevServer> server;

    void SetUp() override {
        data.write("geometry.json", geometry("r1"));
        data.write("version/xplane.json", R"({"version": "1.0.3", "url": "/xplane/plugin-1.0.3.tgz"})");
        server = std::make_unique<DevServer>(data.path());
        ASSERT_TRUE(server->running()) << server->failure();
        // serverState and appState are written under stateMutex, the same lock that state() reads
        // under.
        std::lock_guard<std::mutex> lock(stateMutex);
        serverState = ServerState{};
        appState.server = server->endpoint();
        appState.logLines.clear();
    }

    // Keeps only geometry requests, dropping the version requests that each refresh also makes.
    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const SeenRequest& r : server->requests())
            if (r.target.rfind("/api/suppress/geometry", 0) == 0) out.push_back(r.target);
        return out;
    }
    // Returns a copy taken under the lock, so checks compare a consistent snapshot.
    ServerState state() const {
        std::lock_guard<std::mutex> lock(stateMutex);
        return serverState;
    }
};

TEST_F(RefreshTest, TheFirstRefreshLoadsAllAndTheNextIsToldNothingChanged) {
    refreshFromServer();
    ServerState after = state();
    EXPECT_TRUE(after.dbLoaded);
    EXPECT_EQ(after.db.airports.size(), 2u);
    EXPECT_EQ(after.db.revision, "r1");
    EXPECT_TRUE(after.publishedPluginKnown);
    EXPECT_EQ(after.publishedPlugin.version, "1.0.3");
    EXPECT_EQ(after.publishedPlugin.url, "/xplane/plugin-1.0.3.tgz");

    // The second refresh sends ?rev=r1; the unchanged answer keeps the database loaded and logs
    // the same summary again.
    refreshFromServer();
    EXPECT_EQ(targets(), (std::vector<std::string>{"/api/suppress/geometry", "/api/suppress/geometry?rev=r1"}));
    EXPECT_TRUE(state().dbLoaded);
    EXPECT_EQ(state().db.airports.size(), 2u);
    EXPECT_EQ(logSnapshot(), (std::vector<std::string>{summary("r1"), summary("r1")}));
}

TEST_F(RefreshTest, ARevisionThatCouldChangeTheQueryIsNeverSent) {
    // A hyphen, 65 characters and an ampersand each load fine, but the next refresh leaves the
    // revision out and asks for the whole database.
    for (const std::string& rev : {std::string("r-1"), std::string(65, 'a'), std::string("r&x=1")}) {
        SCOPED_TRACE(rev);
        data.write("geometry.json", geometry(rev));
        refreshFromServer();
        refreshFromServer();
        EXPECT_TRUE(state().dbLoaded);
        EXPECT_EQ(targets().back(), "/api/suppress/geometry");
        EXPECT_EQ(logSnapshot().back(), summary(rev));
    }
    // Without a revision sent, a 304 is no answer.
    server->setFaults(R"({"/api/suppress/geometry": {"mode": "status", "status": 304}})");
    refreshFromServer();
    EXPECT_FALSE(state().dbLoaded);
    EXPECT_EQ(logSnapshot().back(), "!! no answer from 127.0.0.1");
}

TEST_F(RefreshTest, AFailedRefreshMarksTheDatabaseAbsentAndTheNextOneAsksForAll) {
    struct Case {
        const char* what;
        std::string geometryFile;
        std::string faults;
        std::string message;
    };
    const Case cases[] = {
        {"empty answer", "", "{}", "no answer from 127.0.0.1"},
        {"server error", geometry("r1"), R"({"/api/suppress/geometry": {"mode": "status", "status": 500}})",
         "no answer from 127.0.0.1"},
        {"not JSON", "<html>maintenance</html>", "{}", "127.0.0.1 sent something we could not read"},
        {"no airports", R"({"rev": "r2", "airports": {}})", "{}", "no airports in the database"},
        {"unreadable document", R"({"rev": 17, "airports": {}})", "{}", "no airports in the database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case first loads r1, so the failing refresh that follows would otherwise have sent
        // ?rev=r1.
        data.write("geometry.json", geometry("r1"));
        server->setFaults("{}");
        refreshFromServer();
        ASSERT_TRUE(state().dbLoaded);

        // An empty file gives the empty-answer case; a numeric rev or an empty airports map both
        // end in "no airports in the database".
        data.write("geometry.json", c.geometryFile);
        server->setFaults(c.faults);
        refreshFromServer();
        ServerState after = state();
        EXPECT_FALSE(after.dbLoaded);
        EXPECT_EQ(after.dbError, c.message);
        EXPECT_EQ(logSnapshot().back(), "!! " + c.message);

        data.write("geometry.json", geometry("r1"));
        server->setFaults("{}");
        refreshFromServer();
        // After a failure no revision is sent, so recovery fetches the full database.
        EXPECT_EQ(targets().back(), "/api/suppress/geometry");
        EXPECT_TRUE(state().dbLoaded);
        EXPECT_EQ(state().dbError, "");
    }
}

TEST_F(RefreshTest, AFailedVersionAnswerKeepsTheLastKnownPlugin) {
    refreshFromServer();
    // Removing the version file makes the version request fail, while the geometry request still
    // succeeds.
    removeFile(data / "version/xplane.json");
    refreshFromServer();
    ServerState after = state();
    EXPECT_TRUE(after.publishedPluginKnown);
    EXPECT_EQ(after.publishedPlugin.version, "1.0.3");
    // A failed version answer is kept out of the log: no line mentions "version".
    for (const std::string& line : logSnapshot()) EXPECT_EQ(line.find("version"), std::string::npos) << line;
}

}  // namespace

}  // namespace varonel
