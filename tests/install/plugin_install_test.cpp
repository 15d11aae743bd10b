// Installing the companion plugin from the stand-in server: a signed package
// lands whole with its version; every refusal leaves X-Plane as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/app_state.h"
#include "core/platform.h"
#include "install/plugin_install.h"
#include "install/plugin_platform.h"
#include "install/signature.h"
#include "install/status_refresh.h"
#include "scenery/manifest.h"
#include "scenery/safe_copy.h"
#include "tests/install/package_builder.h"
#include "tests/support/devserver.h"
#include "tests/support/fault_injector.h"
#include "tests/support/manifest_file.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tools/sign/signing.h"

namespace varonel {

namespace {

// Entry name of this platform's plugin binary inside a package.
const std::string BINARY_IN_PACKAGE = std::string("Varonel/") + thisPlatform().pluginBinary;

// The server serves the data folder. root ends in a slash, so root + "Resources/..." forms a path.
struct PluginInstall : ::testing::Test {
    TempFolder tmp;
    TempFolder data;
    DevServer server{data.path()};
    ScopedEnv env;
    std::string root = tmp / "X-Plane 12/";
    std::string pluginFolder = root + "Resources/plugins/Varonel";
    std::string binary = pluginBinaryPath(pluginFolder);
    std::string temp = tmp / "temp";
    SigningKeyPair maker;
    std::vector<std::string> log;
    // 3000 bytes that do not compress, so the package is not refused as a tiny download the way
    // the 800-byte case is.
    std::string newBinary = noise(3000, 7);

    void SetUp() override {
        ASSERT_TRUE(server.running()) << server.failure();
        // Downloads and stages land in temp, which several tests then expect to be empty.
        env.set("TMPDIR", temp);
        env.set("LOCALAPPDATA", tmp / "local");
        createFolders(temp);
        createFolders(pluginFolder);
        // A fresh key pair per test; its public half is written where the release key is read
        // from.
        ASSERT_TRUE(makeSigningKeyPair(maker));
        // The test key is set the way a user would set another release key.
        tmp.write(std::string("local/Varonel/") + RELEASE_KEY_FILE, maker.publicKey + "\n");
    }

    std::string package() const {
        return buildZip({zipFile(BINARY_IN_PACKAGE, newBinary), zipFile("Varonel/resources/notes.txt", "notes"),
                         zipFile("Varonel/xpilot-bridge/VaronelXPilotBridge.dll", "bridge")});
    }

    // Puts `bytes` on the server and answers with its url and the maker's
    // signature, given for `signedAs` (the version published, unless said).
    VersionInfo publish(const std::string& bytes, const std::string& version = "1.4.0",
                        const std::string& signedAs = "", const std::string& name = PLUGIN_PLATFORM) {
        // The url's host is never fetched, only its path on the test server (see the url test).
        // The signature covers the file, the product name and the version, or signedAs when given.
        const std::string file = data.write("files/downloads/Varonel-" + version + ".zip", bytes);
        return {version, "https://api.varonel.net/downloads/Varonel-" + version + ".zip",
                signRelease(file, name, signedAs.empty() ? version : signedAs, maker.secretKey)};
    }

    // releaseKey() reads the key file written in SetUp; sameVersionAgain travels in
    // PluginInstallChoice.
    bool install(const VersionInfo& published, std::string& message, bool sameVersionAgain = false) {
        log.clear();
        return installPlugin(
            root, pluginFolder, server.endpoint(), published, releaseKey(),
            [this](const std::string& line) { log.push_back(line); }, message,
            PluginInstallChoice{sameVersionAgain, {}, nullptr});
    }
    // A plugin of `version` as an earlier install left it.
    void installed(const std::string& version) const {
        // The binary and version.txt as an earlier install leaves them.
        tmp.write(std::string("X-Plane 12/Resources/plugins/Varonel/") + thisPlatform().pluginBinary, "old build");
        tmp.write("X-Plane 12/Resources/plugins/Varonel/version.txt", version);
    }

    // Any request outside /api/ counts as a download.
    bool downloaded() const {
        for (const SeenRequest& r : server.requests())
            if (r.target.rfind("/api/", 0) != 0) return true;
        return false;
    }
};

}  // namespace

TEST_F(PluginInstall, AFirstInstallLandsTheSignedPackageAndLeavesNothingBehind) {
    // A file the package does not carry, used to check that it is left alone.
    tmp.write("X-Plane 12/Resources/plugins/Varonel/ftg_manifest.json", "{}");
    std::string message;
    ASSERT_TRUE(install(publish(package()), message)) << message;

    EXPECT_EQ(log, (std::vector<std::string>{"Downloading 1.4.0...", "Unpacking...", "Installed Varonel 1.4.0."}));
    EXPECT_TRUE(slurp(binary) == newBinary);
    EXPECT_EQ(slurp(pluginFolder + "/resources/notes.txt"), "notes");
    EXPECT_EQ(slurp(pluginFolder + "/xpilot-bridge/VaronelXPilotBridge.dll"), "bridge");
    EXPECT_EQ(slurp(pluginFolder + "/version.txt"), "1.4.0");
    EXPECT_EQ(slurp(pluginFolder + "/ftg_manifest.json"), "{}");  // other files are left alone
    EXPECT_FALSE(exists(binary + ".bak-1.4.0"));                  // there was no old plugin to keep
    // After success, neither the zip nor the stage is left in temp.
    EXPECT_TRUE(listFolder(temp).empty());

    // The status row now finds this system's plugin, so Launch can be offered.
    {
        // appState is shared, so it is set under stateMutex before refreshStatus and cleared
        // after, together with statusState, for the tests that follow.
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.xplaneRoot = root;
        appState.installation.pluginFolder = pluginFolder;
    }
    refreshStatus(false);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        EXPECT_TRUE(statusState.pluginPresent);
        EXPECT_EQ(statusState.pluginVersion, "1.4.0");
        appState.installation.xplaneRoot.clear();
        appState.installation.pluginFolder.clear();
        statusState = StatusState{};
    }
}

// The backup is named after the new version, not after the one it replaces.
TEST_F(PluginInstall, EachInstallKeepsTheBinaryItReplacesUnderTheNewVersion) {
    tmp.write(std::string("X-Plane 12/Resources/plugins/Varonel/") + thisPlatform().pluginBinary, "old build");
    const VersionInfo published = publish(package());
    std::string message;
    ASSERT_TRUE(install(published, message)) << message;
    EXPECT_EQ(slurp(binary + ".bak-1.4.0"), "old build");

    // The same version again, as the pilot asked: the backup now holds the binary that was current.
    ASSERT_TRUE(install(published, message, true)) << message;
    // The second install backs up the binary it replaces, which is already the new build.
    EXPECT_TRUE(slurp(binary + ".bak-1.4.0") == newBinary);
    EXPECT_TRUE(slurp(binary) == newBinary);
}

TEST_F(PluginInstall, TheUrlsHostIsNeverFetchedOnlyItsPathOnTheServerInUse) {
    const std::string bytes = package();
    // Written under files/api.varonel.net/, so the server serves it at the path both urls end in.
    const std::string sig =
        signRelease(data.write("files/api.varonel.net/p.zip", bytes), PLUGIN_PLATFORM, "1.4.0", maker.secretKey);
    struct Case {
        std::string url;
        std::string target;
    };
    const Case cases[] = {
        {"https://mirror.example/api.varonel.net/p.zip", "/api.varonel.net/p.zip"},  // names the server in its path
        {"/api.varonel.net/p.zip", "/api.varonel.net/p.zip"},                        // a bare path
    };
    for (const Case& c : cases) {
        std::string message;
        // The same package each time, installed again on purpose.
        EXPECT_TRUE(install({"1.4.0", c.url, sig}, message, true)) << c.url << ": " << message;
        // Only the path reaches the test server, whatever host the url names.
        EXPECT_EQ(server.requests().back().target, c.target);
    }
}

TEST_F(PluginInstall, ARefusedDownloadLeavesXPlaneUntouched) {
    tmp.write(std::string("X-Plane 12/Resources/plugins/Varonel/") + thisPlatform().pluginBinary, "old build");
    tmp.write("X-Plane 12/Resources/plugins/Varonel/version.txt", "1.3.0");
    const std::string good = package();
    const std::string stage = temp + "/Varonel-1.4.0-stage";
    const std::string zip = temp + "/Varonel-1.4.0.zip";
    const std::string notOnServer = "the published download is not on api.varonel.net";
    const std::string mismatch = "the plugin package does not match the maker's signature - refusing it";

    struct Case {
        const char* what;
        std::function<VersionInfo()> publishIt;
        std::string message;
        // A package that did unpack leaves its stage behind.
        bool stageLeft;  // a package that unpacked is kept for a look, as is
    };
    const Case cases[] = {
        {"an 800-byte answer", [&] { return publish(noise(800)); },
         "the download was only 800 bytes - that is not a plugin", false},
        {"an HTML page", [&] { return publish("<html>" + std::string(4987, 'x') + "</html>"); },
         "that download was not a plugin package", false},
        {"a url on another host",
         [&] {
             VersionInfo v = publish(good);
             v.url = "https://evil.example/downloads/Varonel-1.4.0.zip";
             return v;
         },
         notOnServer, false},
        {"a url without a path",
         [&] {
             return VersionInfo{"1.4.0", "https://api.varonel.net", "c2ln"};
         },
         notOnServer, false},
        {"no signature",
         [&] {
             VersionInfo v = publish(good);
             v.sig.clear();
             return v;
         },
         "the published plugin package is not signed - refusing it", false},
        {"a bad signature",
         [&] {
             VersionInfo v = publish(good);
             v.sig = signBytes(good + "x", maker.secretKey);
             return v;
         },
         mismatch, false},
        {"the signature of another file",
         [&] {
             VersionInfo v = publish(good);
             v.sig = signBytes(package() + "other", maker.secretKey);
             return v;
         },
         mismatch, false},
        {"a package without Varonel/",
         [&] { return publish(buildZip({zipFile("Other/lin_x64/Varonel.xpl", noise(3000))})); },
         "the package did not contain Varonel.xpl", true},
        {"a package escaping its folder",
         [&] {
             return publish(buildZip({zipFile(BINARY_IN_PACKAGE, noise(3000)), zipFile("../../evil.xpl", "evil")}));
         },
         "the download could not be unpacked (../../evil.xpl points outside the folder)", true},
        {"a missing file",
         [&] {
             // Fetched from the test server and missing there; the message names its address with
             // the path.
             return VersionInfo{"1.4.0", "/downloads/none.zip", "c2ln"};
         },
         "download failed: 127.0.0.1/downloads/none.zip", false},
        {"a version that is a path",
         [&] {
             VersionInfo v = publish(good);
             v.version = "../../../Custom Scenery/x";
             return v;
         },
         "the published plugin version \"../../../Custom Scenery/x\" is not a version number", false},
        {"the signature of the bytes alone",
         [&] {
             // A signature over the bytes alone, without product name and version, does not match.
             return VersionInfo{"1.4.0", publish(good).url, signBytes(good, maker.secretKey)};
         },
         mismatch, false},
    };
    // Every case must leave every file under root as it was.
    const auto before = filesUnder(root);
    for (const Case& c : cases) {
        // temp is emptied before each case, so nothing one case leaves behind counts for the next.
        removeFolderTree(temp);
        createFolders(temp);
        std::string message;
        EXPECT_FALSE(install(c.publishIt(), message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_TRUE(filesUnder(root) == before) << c.what;
        // The zip may remain only where the stage was kept.
        EXPECT_FALSE(exists(zip) && !c.stageLeft) << c.what;
        EXPECT_EQ(exists(stage), c.stageLeft) << c.what;
        // The stage is tmp/temp/Varonel-1.4.0-stage, so "../../evil.xpl" would resolve to
        // tmp/evil.xpl.
        EXPECT_FALSE(exists(tmp / "evil.xpl")) << c.what;
    }
}

TEST_F(PluginInstall, ASignedPackageIsTakenOnlyAsTheVersionAndProductItWasSignedFor) {
    installed("1.2.0");
    const std::string mismatch = "the plugin package does not match the maker's signature - refusing it";
    const std::string old = package();
    struct Case {
        const char* what;
        VersionInfo published;
        std::string message;
    };
    // 9.9.9 signed as 1.0.0 is refused as a mismatch before any version comparison.
    const Case cases[] = {
        // The old signed 1.0.0 republished as a version that would always win.
        {"an old package answered as 9.9.9", publish(old, "9.9.9", "1.0.0"), mismatch},
        {"a package signed for the launcher", publish(old, "1.4.0", "", "xplane-launcher-win"), mismatch},
        {"an old package as itself", publish(old, "1.0.0"),
         "the published plugin 1.0.0 is older than the installed 1.2.0 - refusing it"},
        {"the installed version again", publish(old, "1.2.0"),
         "Varonel 1.2.0 is installed already - it is installed again only when you ask for it"},
        {"a version with an empty part", publish(old, "1..4"),
         "the published plugin version \"1..4\" is not a version number"},
        {"a version with a suffix", publish(old, "1.4.0-rc1"),
         "the published plugin version \"1.4.0-rc1\" is not a version number"},
        {"a version ending in a dot", publish(old, "1.4."),
         "the published plugin version \"1.4.\" is not a version number"},
    };
    // Each refusal leaves the files under root, and the installed 1.2.0, as they were.
    const auto before = filesUnder(root);
    for (const Case& c : cases) {
        std::string message;
        EXPECT_FALSE(install(c.published, message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_TRUE(filesUnder(root) == before) << c.what;
        EXPECT_EQ(slurp(pluginFolder + "/version.txt"), "1.2.0") << c.what;
    }

    // Newer, or the installed version again when the pilot asks for it.
    std::string message;
    // The installed version is taken again when asked for.
    EXPECT_TRUE(install(publish(package(), "1.2.0"), message, true)) << message;
    // 1.10.0 beats 1.2.0 part by part (10 > 2), though it sorts lower as text.
    EXPECT_TRUE(install(publish(package(), "1.10.0"), message)) << message;
    EXPECT_EQ(slurp(pluginFolder + "/version.txt"), "1.10.0");
}

TEST_F(PluginInstall, APackageNeverTakesThePlaceOfTheLaunchersOwnFiles) {
    struct Case {
        std::string entry;
        std::string shown;
    };
    // shown is the launcher's file as named in the refusal; the trash entry is refused under its
    // folder name.
    const Case cases[] = {
        {"Varonel/ftg_manifest.json", "ftg_manifest.json"},
        {"Varonel/FTG_Manifest.json", "FTG_Manifest.json"},  // the same file where names have no case
        {"Varonel/vrn_taken.json", "vrn_taken.json"},
        {"Varonel/.varonel-lock", ".varonel-lock"},
        {"Varonel/trash/x.varonel-cut", "trash"},
        {"Varonel/resources/publishers.json", "resources/publishers.json"},
        {"Varonel/resources/launcher_packs.json", "resources/launcher_packs.json"},
        {"Varonel/lin_x64/Varonel.xpl.varonel-part", "lin_x64/Varonel.xpl.varonel-part"},
    };
    // The launcher's manifest exists, so a planted copy would replace a real file.
    tmp.write("X-Plane 12/Resources/plugins/Varonel/ftg_manifest.json", "{}");
    const auto before = filesUnder(root);
    for (const Case& c : cases) {
        std::string message;
        EXPECT_FALSE(
            install(publish(buildZip({zipFile(BINARY_IN_PACKAGE, newBinary), zipFile(c.entry, "planted")})), message))
            << c.entry;
        EXPECT_EQ(message, "the package would overwrite the launcher's own " + c.shown + " - refusing it") << c.entry;
        EXPECT_TRUE(filesUnder(root) == before) << c.entry;
    }
}

TEST_F(PluginInstall, APipeInThePluginFolderIsNeverWrittenOverNorRead) {
    // Nobody writes into the pipe: a copy that opened it would wait for ever.
    createFolders(pluginFolder + "/" + std::string(thisPlatform().pluginBinary).substr(0, 7));
    ASSERT_EQ(startProgram({"/usr/bin/mkfifo", binary}, "", true, 10000).exitCode, 0);
    std::string message;
    EXPECT_FALSE(install(publish(package()), message));
    EXPECT_EQ(message, std::string("the plugin folder's ") + thisPlatform().pluginBinary +
                           " is not a plain file (a pipe or a device?) - refusing to write over it");
    // The pipe is still there, and no version was recorded.
    EXPECT_FALSE(fileStatus(binary).isRegular);
    EXPECT_FALSE(exists(pluginFolder + "/version.txt"));
}

TEST_F(PluginInstall, IsRefusedWithoutAnXPlaneFolder) {
    std::string message;
    // An empty root and folder are refused before any request, even with a valid key and package.
    EXPECT_FALSE(installPlugin("", "", server.endpoint(), publish(package()), maker.publicKey, LogSink(), message));
    EXPECT_EQ(message, "no X-Plane folder is known - choose it first");
    EXPECT_FALSE(downloaded());
}

TEST_F(PluginInstall, AStageThatCannotBeClearedIsNotUsed) {
    const std::string stage = temp + "/Varonel-1.4.0-stage";
    // The stage already holds a planted binary, and the hook fails every removal under it.
    tmp.write("temp/Varonel-1.4.0-stage/Varonel/" + std::string(thisPlatform().pluginBinary), "planted");
    setFaultHook([&](FileOp op, const std::string& path) { return op == FileOp::REMOVE && path.find(stage) == 0; });
    std::string message;
    const bool ok = install(publish(package()), message);
    setFaultHook(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "could not clear " + stage);
    // The planted file never reaches the plugin folder and the zip is not kept.
    EXPECT_FALSE(exists(binary));
    EXPECT_FALSE(exists(temp + "/Varonel-1.4.0.zip"));
}

TEST_F(PluginInstall, ADownloadCutHalfWayWritesNothing) {
    const VersionInfo published = publish(package());
    // The server cuts this download off partway.
    server.setFaults(R"({"/downloads/Varonel-1.4.0.zip": {"mode": "cut"}})");
    const auto before = filesUnder(root);
    std::string message;
    EXPECT_FALSE(install(published, message));
    EXPECT_EQ(message, "download failed: 127.0.0.1/downloads/Varonel-1.4.0.zip");
    EXPECT_TRUE(filesUnder(root) == before);
    EXPECT_TRUE(listFolder(temp).empty());
}

TEST_F(PluginInstall, IsRefusedWhileXPlaneRunsOrTheSceneryIsSuppressed) {
    const VersionInfo published = publish(package());
    std::string message;

    const std::string sim = root + "X-Plane-x86_64";
    // A copy of sleep named as the sim's executable, run for 30 seconds, so X-Plane looks to be
    // running.
    std::filesystem::copy_file("/bin/sleep", sim);
    std::filesystem::permissions(sim, std::filesystem::perms::owner_all);
    ChildProgram running;
    int error = 0;
    ASSERT_TRUE(startProgramWithOutput({sim, "30"}, running, error));
    EXPECT_FALSE(install(published, message));
    EXPECT_EQ(message, "X-Plane is running - close it first (the plugin file is locked while the sim is up)");
    // Stopped before the suppression check, so that refusal has its own cause.
    killProgram(running);

    const std::string aptDat = tmp.write("X-Plane 12/Custom Scenery/A/Earth nav data/apt.dat", "cut");
    // A cut recorded in the plugin folder marks the scenery as suppressed.
    recordCut(pluginFolder, aptDat, {"EDDF"}, "rev7", "launcher", true);
    EXPECT_FALSE(install(published, message));
    EXPECT_EQ(message, "the scenery is still suppressed - restore it before changing the plugin");

    EXPECT_FALSE(exists(binary));
    // Neither refusal fetched the package.
    EXPECT_FALSE(downloaded());
}

TEST_F(PluginInstall, AFailingDiskNeverLeavesHalfAPluginFile) {
    tmp.write(std::string("X-Plane 12/Resources/plugins/Varonel/") + thisPlatform().pluginBinary, "old build");
    const VersionInfo published = publish(package());
    bool ok = false;
    std::string message;
    // The install is run once for each injected fault on open, write, rename and flush. After each
    // run the binary must be either the old build or the whole new one, with no part file.
    forEachFault([&] { ok = install(published, message); },
                 [&](const FaultInjector& fault) {
                     const std::string now = slurp(binary);
                     EXPECT_TRUE(now == "old build" || now == newBinary) << fault.describe();
                     EXPECT_FALSE(exists(binary + PART_SUFFIX)) << fault.describe();
                     if (ok) {
                         EXPECT_TRUE(now == newBinary) << fault.describe();
                         EXPECT_EQ(slurp(pluginFolder + "/version.txt"), "1.4.0") << fault.describe();
                     } else {
                         EXPECT_FALSE(message.empty()) << fault.describe();
                     }
                     // Restores the old build and removes version.txt before the next fault.
                     writeWholeFile(binary, "old build");
                     removeFile(pluginFolder + "/version.txt");
                 },
                 {FileOp::OPEN, FileOp::WRITE, FileOp::RENAME, FileOp::FLUSH});
}

}  // namespace varonel
