// The launcher replacing itself with a newer signed build from the stand-in
// server, and what happens around it: old builds removed, the restart.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/durable_file.h"
#include "core/platform.h"
#include "install/plugin_platform.h"
#include "install/self_update.h"
#include "install/signature.h"
#include "tests/install/package_builder.h"
#include "tests/support/devserver.h"
#include "tests/support/fault_injector.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tools/sign/signing.h"

namespace varonel {

namespace {

namespace fs = std::filesystem;

// PLATFORM is read once from thisPlatform() and names both the version answer the fixture writes
// ("version/<PLATFORM>.json") and the start of every download path.
const std::string PLATFORM = thisPlatform().launcherPlatform;
// Every build the fixture serves starts with MAGIC so that it passes the check for a program of
// this system; the header cases below swap it out on purpose.
const std::string MAGIC = thisPlatform().programMagic;

// Each test gets its own temp folders, a dev server serving files out of `data`, a new signing key
// pair whose public half is installed as the user's release key, and a running launcher at ownPath
// holding the text "running build".
struct SelfUpdate : ::testing::Test {
    TempFolder tmp;
    TempFolder data;
    // This must stay below `data`, because members are initialized in declaration order and the
    // server is built from data's path.
    DevServer server{data.path()};
    ScopedEnv env;
    std::string ownPath = tmp / "bin/varonel-launcher";
    SigningKeyPair maker;
    std::vector<std::string> log;
    // This is the newer build that most tests publish; the happy path shows it passes every check,
    // and the 99 999-byte case cuts it short to fail.
    std::string newBuild = MAGIC + noise(SMALLEST_LAUNCHER_BUILD, 3);

    // LOCALAPPDATA is redirected before the key file is written, so releaseKey() in check() reads
    // the maker's key from under tmp and never the real user's.
    void SetUp() override {
        // A fatal failure here keeps the test body from running and prints the server's reason.
        ASSERT_TRUE(server.running()) << server.failure();
        ASSERT_TRUE(makeSigningKeyPair(maker));
        env.set("LOCALAPPDATA", tmp / "local");
        tmp.write(std::string("local/Varonel/") + RELEASE_KEY_FILE, maker.publicKey + "\n");
        tmp.write("bin/varonel-launcher", "running build");
    }
    // Some tests install a fault hook; clearing it here keeps a failed assertion from leaving
    // faults active for the next test.
    void TearDown() override { setFaultHook(nullptr); }

    // Answers the version request; `file` is put on the server when not empty.
    void publish(const std::string& version, const std::string& url, const std::string& sig,
                 const std::string& file = "", const std::string& bytes = "") {
        // With an empty file name nothing is uploaded, so a case can publish an answer that points
        // at a file written separately or at nothing.
        if (!file.empty()) data.write("files/" + file, bytes);
        nlohmann::json answer = {{"version", version}, {"url", url}};
        // The "sig" key is added only when a signature is given, so the "no signature" case
        // publishes an answer with no such key.
        if (!sig.empty()) answer["sig"] = sig;
        // Each platform has one answer file, so every publish replaces the previous one.
        data.write("version/" + PLATFORM + ".json", answer.dump());
    }
    // `bytes` published as `version`, signed by the maker as `signedAs` of `name`.
    void publishBuild(const std::string& bytes, const std::string& version = "1.0.10", const std::string& signedAs = "",
                      const std::string& name = PLATFORM) {
        // The name "downloads/<PLATFORM>-<version>" is the form the check accepts as this
        // platform's build; the "another platform's path" case shows that other names are refused.
        const std::string file = "downloads/" + PLATFORM + "-" + version;
        const std::string served = data.write("files/" + file, bytes);
        // signedAs defaults to the published version. Passing another value gives a signature that
        // is valid but carries the wrong version, which is what the 9.9.9 case does.
        publish(version, "https://api.varonel.net/" + file,
                signRelease(served, name, signedAs.empty() ? version : signedAs, maker.secretKey));
    }

    // The log is cleared first so that each check's lines can be compared as a whole.
    bool check(bool& updated, std::string& message, const std::string& path) {
        log.clear();
        return checkLauncherUpdate(
            server.endpoint(), path, releaseKey(), [this](const std::string& line) { log.push_back(line); }, updated,
            message);
    }
    bool check(bool& updated, std::string& message) { return check(updated, message, ownPath); }

    // Any request whose target does not start with "/api/" counts as a download; rfind with
    // position 0 works as a starts-with test.
    bool downloaded() const {
        for (const SeenRequest& r : server.requests())
            if (r.target.rfind("/api/", 0) != 0) return true;
        return false;
    }
    // An untouched install has three signs: the original bytes, no staged ".new" file and no
    // ".old" backup.
    void expectUntouched(const std::string& what) const {
        EXPECT_EQ(slurp(ownPath), "running build") << what;
        EXPECT_FALSE(exists(ownPath + ".new")) << what;
        EXPECT_FALSE(exists(ownPath + ".old")) << what;
    }
};

}  // namespace

TEST_F(SelfUpdate, ANewerSignedBuildTakesThePlaceOfTheRunningOne) {
    publishBuild(newBuild);
    bool updated = false;
    std::string message;
    ASSERT_TRUE(check(updated, message)) << message;
    EXPECT_TRUE(updated);
    EXPECT_EQ(log, (std::vector<std::string>{"Launcher 1.0.10 is out - updating...",
                                             "Launcher updated to 1.0.10 - restart it to pick it up."}));
    // EXPECT_TRUE with == keeps a mismatch from printing both builds in full, which EXPECT_EQ
    // would do.
    EXPECT_TRUE(slurp(ownPath) == newBuild);
    EXPECT_EQ(slurp(ownPath + ".old"), "running build");
    EXPECT_FALSE(exists(ownPath + ".new"));
    // Both the owner and others must be able to execute the new file.
    const fs::perms perms = fs::status(ownPath).permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none);
}

TEST_F(SelfUpdate, AnUnsuitableBuildIsRefusedAndTheLauncherStaysAsItIs) {
    const std::string file = "downloads/" + PLATFORM + "-1.0.10";
    const std::string url = "https://api.varonel.net/" + file;
    const std::string downloadFailed = "the launcher download failed or was not a launcher";
    const std::string notAProgram = "that download was not a program for this system";
    const std::string mismatch = "the launcher build does not match the maker's signature - refusing it";
    // Each case publishes one unsuitable build or answer and names the exact message that check
    // must return.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::string message;
    };
    const Case cases[] = {
        {"an empty url", [&] { publish("1.0.10", "", "c2ln"); }, "the published launcher has no download"},
        {"another domain", [&] { publish("1.0.10", "https://evil.example/" + file, "c2ln"); },
         "the published launcher is not on api.varonel.net"},
        {"another platform's path",
         [&] { publish("1.0.10", "https://api.varonel.net/downloads/Varonel-1.4.0.zip", "c2ln"); },
         "the server answered with /downloads/Varonel-1.4.0.zip, which is not a " + PLATFORM +
             " build - skipping the launcher update"},
        {"99 999 bytes", [&] { publishBuild(newBuild.substr(0, 99999)); }, downloadFailed},
        {"100 000 bytes of a zip", [&] { publishBuild("PK" + noise(99998)); }, notAProgram},
        {"another system's program",
         [&] {
             // This picks whichever of the two program headers this system does not use. The
             // literal is split because "\x7fELF" would be read as one longer hex escape.
             publishBuild((MAGIC == "MZ" ? "\x7f"
                                           "ELF"
                                         : "MZ") +
                          noise(99998));
         },
         notAProgram},
        {"no signature", [&] { publish("1.0.10", url, "", file, newBuild); },
         "the published launcher build is not signed - refusing it"},
        {"a bad signature", [&] { publish("1.0.10", url, signBytes(newBuild + "x", maker.secretKey), file, newBuild); },
         mismatch},
        {"the signature of another file",
         [&] { publish("1.0.10", url, signBytes(MAGIC + noise(100000, 9), maker.secretKey), file, newBuild); },
         mismatch},
        {"a download cut half-way",
         [&] {
             // A valid build is published first, so the only thing wrong is the server cutting the
             // download of that file's path.
             publishBuild(newBuild);
             server.setFaults("{\"/" + file + "\": {\"mode\": \"cut\"}}");
         },
         downloadFailed},
        {"no version answer", [&] { removeFile(data / ("version/" + PLATFORM + ".json")); },
         "no answer from 127.0.0.1"},
        // An older signed build republished as newer: its signature names its own version.
        {"an old build answered as 9.9.9", [&] { publishBuild(newBuild, "9.9.9", "1.0.1"); }, mismatch},
        {"another system's signed build",
         [&] { publishBuild(newBuild, "1.0.10", "", MAGIC == "MZ" ? "xplane-launcher-linux" : "xplane-launcher-win"); },
         mismatch},
        {"the signature of the bytes alone",
         [&] { publish("1.0.10", url, signBytes(newBuild, maker.secretKey), file, newBuild); }, mismatch},
        {"a version that is not a version number", [&] { publishBuild(newBuild, "1.0.10-final"); },
         "the published launcher version \"1.0.10-final\" is not a version number"},
    };
    for (const Case& c : cases) {
        // The server's faults are reset at the start of every case, so the cut from one case
        // cannot leak into the next.
        server.setFaults("{}");
        c.setUp();
        // updated starts as true, so the EXPECT_FALSE below proves that check cleared it.
        bool updated = true;
        std::string message;
        EXPECT_FALSE(check(updated, message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_FALSE(updated) << c.what;
        expectUntouched(c.what);
    }
}

TEST_F(SelfUpdate, NothingIsDownloadedWhenNothingNewerIsOutOrAPackageManagerOwnsTheLauncher) {
    publishBuild(newBuild);
    bool updated = true;
    std::string message;
    // Where the Debian package puts it, and below /usr elsewhere.
    for (const char* packaged : {"/usr/bin/varonel-launcher", "/usr/lib/varonel/varonel-launcher"}) {
        // For a path under /usr, check succeeds and only logs; it never replaces the file.
        ASSERT_TRUE(check(updated, message, packaged)) << message;
        EXPECT_FALSE(updated);
        EXPECT_EQ(log, std::vector<std::string>{"Launcher 1.0.10 is out - this copy belongs to the system's package "
                                                "manager, update it from there."})
            << packaged;
    }

    // A folder this user cannot write to counts the same.
    setFaultHook([](FileOp op, const std::string& path) {
        // Opening the write probe file fails, so the launcher's folder looks unwritable and is
        // treated like a package-managed one.
        return op == FileOp::OPEN && path.find(".varonel-write-probe") != std::string::npos;
    });
    ASSERT_TRUE(check(updated, message)) << message;
    setFaultHook(nullptr);
    EXPECT_FALSE(updated);
    EXPECT_EQ(log.size(), 1u);
    expectUntouched("package-managed");

    // Here the published version equals the running launcherVersion, so no line is logged and
    // nothing outside /api/ is requested; the signature is never looked at.
    publish(launcherVersion, "https://api.varonel.net/downloads/" + PLATFORM + "-1.0.2", "c2ln");
    ASSERT_TRUE(check(updated, message)) << message;
    EXPECT_FALSE(updated);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(downloaded());
    expectUntouched("same version");
}

TEST_F(SelfUpdate, AFailingDiskAlwaysLeavesARunnableLauncherInPlace) {
    bool ok = false;
    std::string message;
    // The checked download is in place before each run, beyond the faults' reach.
    writeWholeFile(newBuildPath(ownPath), newBuild);
    // forEachFault runs the replacement once for each injected fault. The second lambda checks the
    // result and then restores the old build and the staged download for the next run.
    forEachFault([&] { ok = replaceRunningLauncher(ownPath, message); },
                 [&](const FaultInjector& fault) {
                     const std::string now = slurp(ownPath);
                     // Whatever the fault, the launcher is either wholly the old build or wholly
                     // the new one, and ok is true exactly when it is the new one.
                     EXPECT_TRUE(now == "running build" || now == newBuild) << fault.describe();
                     EXPECT_EQ(ok, now == newBuild) << fault.describe();
                     // The partial file never remains after the call, whether it succeeded or not.
                     EXPECT_FALSE(exists(ownPath + ".new" + PART_SUFFIX)) << fault.describe();
                     if (!ok) {
                         EXPECT_FALSE(exists(ownPath + ".new")) << fault.describe();
                     }
                     removeFile(ownPath + ".old");
                     writeWholeFile(ownPath, "running build");
                     writeWholeFile(newBuildPath(ownPath), newBuild);
                 });
}

TEST_F(SelfUpdate, LeftOverOldBuildsAreRemovedAtStart) {
    struct Case {
        std::vector<std::string> present;
        std::vector<std::string> left;
    };
    // Removal follows the chain ".old", ".old.old" and so on, and stops at the first missing link.
    const Case cases[] = {
        {{".old", ".old.old"}, {}},
        {{".old", ".old.old", ".old.old.old"}, {}},
        {{".old.old"}, {".old.old"}},  // no ".old" before it: the chain ends at once
    };
    for (const Case& c : cases) {
        for (const std::string& s : c.present) writeWholeFile(ownPath + s, "old");
        removeOldBuilds(ownPath);
        for (const std::string& s : c.present) {
            const bool shouldStay = std::find(c.left.begin(), c.left.end(), s) != c.left.end();
            EXPECT_EQ(exists(ownPath + s), shouldStay) << s;
            removeFile(ownPath + s);
        }
        // The running launcher itself is never removed.
        EXPECT_EQ(slurp(ownPath), "running build");
    }
}

TEST_F(SelfUpdate, AnOldBuildStillHeldAtStartIsRemovedByTheRetries) {
    writeWholeFile(ownPath + ".old", "old");
    std::atomic<int> refusals{3};  // the old process lets go after a moment
    const std::string old = ownPath + ".old";
    // Only removals of exactly ".old" are refused, three times. refusals is atomic because the
    // file is polled for after removeOldBuildsAtStart returns, so the hook can be called from
    // another thread.
    setFaultHook(
        [&](FileOp op, const std::string& path) { return op == FileOp::REMOVE && path == old && refusals-- > 0; });
    removeOldBuildsAtStart(ownPath);
    // This waits at most 500 × 10 ms = 5 s.
    for (int i = 0; i < 500 && exists(old); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The hook must be cleared here, before refusals and old go out of scope, because it captures
    // them by reference; waiting for TearDown would be too late.
    setFaultHook(nullptr);
    EXPECT_FALSE(exists(old));
    EXPECT_EQ(slurp(ownPath), "running build");
}

TEST_F(SelfUpdate, ARestartStartsTheProgramWithItsArgumentsOrSaysItCouldNot) {
    // The script writes its arguments into tmp/arguments, so the restart can be seen in that file.
    const std::string script = tmp.write("bin/restarted", "#!/bin/sh\necho \"$@\" > \"" + tmp / "arguments" + "\"\n");
    fs::permissions(script, fs::perms::owner_all);
    EXPECT_TRUE(restartLauncher(script, {"--host", "127.0.0.1:8080"}));
    // The loop waits for the newline that echo writes at its end, for up to 5 s.
    for (int i = 0; i < 500 && slurp(tmp / "arguments").find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(slurp(tmp / "arguments"), "--host 127.0.0.1:8080\n");

    // A missing path and an empty path both give false.
    EXPECT_FALSE(restartLauncher(tmp / "bin/missing", {}));
    EXPECT_FALSE(restartLauncher("", {}));
}

}  // namespace varonel
