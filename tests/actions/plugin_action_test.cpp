// The plugin row's button as the window and varonel-cli press it: the task
// takes the published plugin from the shared state, installs the signed
// package from the stand-in server, shows the download's bytes in the shared
// progress and leaves X-Plane as it was when it refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <thread>

#include "actions/plugin_action.h"
#include "core/app_state.h"
#include "core/platform.h"
#include "install/plugin_platform.h"
#include "install/signature.h"
#include "install/status_refresh.h"
#include "net/server_state.h"
#include "tests/install/package_builder.h"
#include "tests/support/devserver.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xplane_folder.h"
#include "tools/sign/signing.h"

namespace varonel {

namespace {

// The published URL, the file the server hands out and the signature made over that file all use
// this one path, so they have to change together.
const std::string PACKAGE_PATH = "/downloads/Varonel-1.4.0.zip";

// Every test gets its own temp folders, a server serving files from `data`, environment overrides,
// an X-Plane folder and a fresh signing key pair; `binary` is the plugin body put into each
// package and compared after an install.
struct PluginAction : ::testing::Test {
    TempFolder tmp;
    TempFolder data;
    DevServer server{data.path()};
    ScopedEnv env;
    XPlaneFolder xp;
    SigningKeyPair maker;
    std::string binary = noise(40000, 5);

    void SetUp() override {
        // The server and the key pair must both be ready, because an ASSERT here stops the test
        // before any press.
        ASSERT_TRUE(server.running()) << server.failure();
        ASSERT_TRUE(makeSigningKeyPair(maker));
        env.set("TMPDIR", tmp / "temp");
        env.set("LOCALAPPDATA", tmp / "local");
        createFolders(tmp / "temp");
        // The test key is set the way a user would set another release key.
        tmp.write(std::string("local/Varonel/") + RELEASE_KEY_FILE, maker.publicKey + "\n");
        xp.temp.write("Resources/version.txt", "12.1.0\n");
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.xplaneRoot = xp.root();
        appState.installation.pluginFolder = xp.pluginFolder();
        appState.server = server.endpoint();
        appState.logLines.clear();
        // Shared state is reset under the lock, so a published plugin or a status left by an
        // earlier test cannot leak into this one.
        serverState = ServerState{};
        statusState = StatusState{};
    }
    void TearDown() override {
        // Waits for a task that may still be running before clearing state it could still be
        // writing.
        waitUntilIdle(60000);
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.xplaneRoot.clear();
        appState.installation.pluginFolder.clear();
        serverState = ServerState{};
        statusState = StatusState{};
    }

    // The zip holds this platform's plugin binary and a notes file, both under Varonel/.
    std::string package() const {
        return buildZip({zipFile(std::string("Varonel/") + thisPlatform().pluginBinary, binary),
                         zipFile("Varonel/resources/notes.txt", "notes")});
    }
    // The maker's "sig" for these bytes as plugin 1.4.0.
    std::string makersSig(const std::string& bytes) {
        // The bytes are first written where the server serves them and then signed from that file
        // with the platform name and version 1.4.0, so the signature covers exactly the served
        // bytes.
        return signRelease(data.write("files" + PACKAGE_PATH, bytes), PLUGIN_PLATFORM, "1.4.0", maker.secretKey);
    }
    // Puts the package on the server and makes it the published plugin, with `sig`.
    void publish(const std::string& bytes, const std::string& sig) {
        data.write("files" + PACKAGE_PATH, bytes);
        std::lock_guard<std::mutex> lock(stateMutex);
        // publishedPluginKnown tells the task that an entry exists at all; the cases in the
        // refusal test set it apart from the signature.
        serverState.publishedPlugin = {"1.4.0", "https://api.varonel.net" + PACKAGE_PATH, sig};
        serverState.publishedPluginKnown = true;
    }
    TaskResult press() {
        // The task runs on its worker; the press waits up to 60 s for idle and then returns the
        // result the task left in lastResult.
        startInstallPlugin();
        EXPECT_TRUE(waitUntilIdle(60000));
        std::lock_guard<std::mutex> lock(stateMutex);
        return appState.lastResult;
    }
};

}  // namespace

TEST_F(PluginAction, TheButtonInstallsTheSignedPackageAndTheStatusThenShowsIt) {
    const std::string bytes = package();
    publish(bytes, makersSig(bytes));
    const TaskResult outcome = press();
    ASSERT_TRUE(outcome.ok) << outcome.message;
    // The installed binary must match the packaged bytes exactly.
    EXPECT_TRUE(slurp(pluginBinaryPath(xp.pluginFolder())) == binary);
    EXPECT_EQ(logSnapshot().back(), "Installed Varonel 1.4.0.");
    // The full status refresh after the task finds the plugin (Launch's condition).
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_TRUE(statusState.pluginPresent);
    EXPECT_EQ(statusState.pluginVersion, "1.4.0");
}

TEST_F(PluginAction, ARefusedPackageIsLoggedReturnedAndLeavesXPlaneAsItWas) {
    // An older plugin build is put in place first, so a refused press can be seen to leave it
    // untouched.
    xp.temp.write(std::string("Resources/plugins/Varonel/") + thisPlatform().pluginBinary, "old build");
    xp.temp.write("Resources/plugins/Varonel/version.txt", "1.0.0");
    // This is every file under the X-Plane root with its content, compared after each refused
    // press.
    const std::map<std::string, std::string> before = filesUnder(xp.root());
    const std::string bytes = package();
    struct Case {
        const char* situation;
        bool known;
        std::string sig;
        std::string message;
    };
    // There are three refusals: a signature made with the maker's key over different bytes (bytes
    // + "x"), an empty signature, and no published entry at all.
    const Case cases[] = {
        {"signed by someone else", true, signBytes(bytes + "x", maker.secretKey),
         "the plugin package does not match the maker's signature - refusing it"},
        {"not signed", true, "", "the published plugin package is not signed - refusing it"},
        {"nothing published yet", false, "", NO_PUBLISHED_PLUGIN_TEXT},
    };
    for (const Case& c : cases) {
        publish(bytes, c.sig);
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            // publish() always sets known to true, so the case's own value is written over it
            // afterwards.
            serverState.publishedPluginKnown = c.known;
        }
        const TaskResult outcome = press();
        EXPECT_FALSE(outcome.ok) << c.situation;
        EXPECT_EQ(outcome.message, c.message) << c.situation;
        EXPECT_EQ(logSnapshot().back(), "!! " + c.message) << c.situation;
        auto after = filesUnder(xp.root());
        // The folder lock stays behind, empty, by design.
        std::erase_if(after, [](const auto& file) { return file.first.ends_with("/.varonel-lock"); });
        EXPECT_EQ(after, before) << c.situation;
    }
}

// The maker mends a bad signature on the server: the next press installs
// the package, without a refresh or a restart in between.
TEST_F(PluginAction, ASignatureTheServerMendedIsTakenAtTheNextPress) {
    const std::string bytes = package();
    const std::string url = "https://api.varonel.net" + PACKAGE_PATH;
    publish(bytes, "");  // what the last refresh brought: no signature
    // The server's version file also has an empty sig, so the first press is refused even if the
    // task asks the server again.
    data.write("version/xplane.json", nlohmann::json{{"version", "1.4.0"}, {"url", url}, {"sig", ""}}.dump());
    EXPECT_EQ(press().message, "the published plugin package is not signed - refusing it");

    const std::string sig = makersSig(bytes);
    // Only the server's file gains the signature, while serverState still holds the empty one from
    // publish(); the install succeeding shows the press reads the entry from the server again.
    data.write("version/xplane.json", nlohmann::json{{"version", "1.4.0"}, {"url", url}, {"sig", sig}}.dump());
    const TaskResult outcome = press();
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_TRUE(slurp(pluginBinaryPath(xp.pluginFolder())) == binary);
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_EQ(serverState.publishedPlugin.sig, sig) << "the window shows what the server says now";
}

TEST_F(PluginAction, ADownloadShowsItsBytesInTheSharedProgress) {
    const std::string bytes = package();
    publish(bytes, makersSig(bytes));
    // The fault slows delivery of the package path, so the polling loop below can catch progress
    // while the download is only part done.
    server.setFaults(R"({")" + PACKAGE_PATH + R"(": {"mode": "trickle", "chunks": 8, "ms": 250}})");
    startInstallPlugin();
    std::vector<TaskProgress> seen;
    // Polls every 20 ms until the worker is idle, keeping a copy of every non-empty progress
    // snapshot.
    while (!waitUntilIdle(20)) {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (!appState.progress.step.empty()) seen.push_back(appState.progress);
    }
    bool partway = false;
    for (const TaskProgress& p : seen) {
        EXPECT_EQ(p.step, "downloading");
        EXPECT_EQ(p.bytesTotal, static_cast<int64_t>(bytes.size()));
        // partway needs at least one sample strictly between 0 and the package size; samples of 0
        // or of the full size alone do not count.
        if (p.bytesDone > 0 && p.bytesDone < p.bytesTotal) partway = true;
    }
    EXPECT_TRUE(partway) << "no progress seen while the package trickled in";
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_TRUE(appState.lastResult.ok) << appState.lastResult.message;
}

TEST(PluginActionLabel, TheTaskSaysUpdatingWhenAPluginIsThereAndInstallingOtherwise) {
    // The label depends only on whether a plugin is already present.
    EXPECT_STREQ(pluginTaskLabel(true), "updating the plugin");
    EXPECT_STREQ(pluginTaskLabel(false), "installing the plugin");
}

}  // namespace varonel
