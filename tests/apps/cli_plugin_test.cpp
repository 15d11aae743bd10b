// varonel-cli install-plugin run as a user runs it: the built tool against
// the stand-in server publishing a signed package, on a copy of the demo's
// X-Plane folder, with the test's release key set as a user would set it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/platform.h"
#include "install/plugin_platform.h"
#include "install/signature.h"
#include "net/server_api.h"
#include "tests/install/package_builder.h"
#include "tests/support/devserver.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tools/sign/signing.h"

namespace varonel {

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Everything one install-plugin run needs. Members are built in declaration order, so `temp` must
// come before `xplane` (which is a path inside it) and `binary` before `package` (which zips it);
// reordering them would read members not yet built.
struct PluginWorld {
    TempFolder temp;
    TempFolder data;
    std::string xplane = temp / "X-Plane 12";
    ScopedEnv env;
    SigningKeyPair maker;
    // The plugin binary's bytes, kept so the first test can compare the installed file byte for
    // byte with what was packed.
    std::string binary = noise(20000, 11);
    std::string package = buildZip({zipFile(std::string("Varonel/") + thisPlatform().pluginBinary, binary)});

    PluginWorld() {
        // The version file is what makes the folder pass as an X-Plane 12 install; without it the
        // tool refuses the folder before fetching anything.
        temp.write("X-Plane 12/Resources/version.txt", "12.1.0\n");
        createFolders(temp / "run");
        createFolders(temp / "tmp");
        // The tool's runtime, data and temporary folders all point into `temp`, so a run touches
        // nothing of the user's and the refusal test can list exactly what was left in `tmp`.
        env.set("XDG_RUNTIME_DIR", temp / "run");
        env.set("LOCALAPPDATA", temp / "data");
        env.set("TMPDIR", temp / "tmp");
        makeSigningKeyPair(maker);
        // The public half of the test's key goes into `data/Varonel`, the tool's data folder under
        // LOCALAPPDATA. A package is then accepted only if `maker.secretKey` signed it.
        temp.write(std::string("data/Varonel/") + RELEASE_KEY_FILE, maker.publicKey + "\n");
        data.write("geometry.json", R"({"rev": "r1", "airports": {"EDDF": {"lead": [[[50.0, 8.5], [50.1, 8.6]]]}}})");
        data.write("files/downloads/Varonel-1.4.0.zip", package);
    }
    // The maker's "sig" of the served package as plugin 1.4.0.
    std::string makersSig() const {
        return signRelease(data / "files/downloads/Varonel-1.4.0.zip", PLUGIN_PLATFORM, "1.4.0", maker.secretKey);
    }
    // Announces plugin 1.4.0 with the given signature. Each test passes either the maker's true
    // signature or a forged one.
    void publish(const std::string& sig) const {
        data.write("version/xplane.json",
                   nlohmann::json{{"version", "1.4.0"},
                                  {"url", "https://api.varonel.net/downloads/Varonel-1.4.0.zip"},
                                  {"sig", sig}}
                       .dump());
    }
    // Runs the built tool through /bin/sh with stdout and stderr sent to files. The X-Plane path
    // holds a space, so it is single-quoted. Every call overwrites the same two files, so an
    // Outcome holds only that run's output.
    Outcome cli(const DevServer& server, const std::string& command) const {
        const std::string line = "'" + std::string(VARONEL_BINARY_DIR) + "/apps/varonel-cli' --xplane '" + xplane +
                                 "' --host 127.0.0.1:" + std::to_string(server.port()) + " " + command + " >'" +
                                 (temp / "out.txt") + "' 2>'" + (temp / "err.txt") + "'";
        Outcome outcome;
        outcome.exitCode = startProgram({"/bin/sh", "-c", line}, "", true, 120000).exitCode;
        outcome.out = slurp(temp / "out.txt");
        outcome.err = slurp(temp / "err.txt");
        return outcome;
    }
};

}  // namespace

TEST(CliPlugin, InstallPluginPutsTheSignedPackageInPlaceAndStatusThenShowsIt) {
    PluginWorld world;
    world.publish(world.makersSig());
    DevServer server(world.data.path());
    ASSERT_TRUE(server.running()) << server.failure();

    const Outcome before = world.cli(server, "status");
    EXPECT_TRUE(contains(before.out, "Varonel is not installed")) << before.out;

    const Outcome installed = world.cli(server, "install-plugin");
    EXPECT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    EXPECT_TRUE(contains(installed.out, "Downloading 1.4.0...\nUnpacking...\nInstalled Varonel 1.4.0.\n"))
        << installed.out;
    EXPECT_TRUE(slurp(world.xplane + "/Resources/plugins/Varonel/" + thisPlatform().pluginBinary) == world.binary);

    const Outcome after = world.cli(server, "status");
    EXPECT_TRUE(contains(after.out, "Varonel 1.4.0")) << after.out;

    // The same version again only when asked for.
    const Outcome again = world.cli(server, "install-plugin");
    // A second install of the version already in place fails with exit code 1 unless `--reinstall`
    // is given.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, "!! Varonel 1.4.0 is installed already - it is installed again only when you ask for it\n");
    const Outcome asked = world.cli(server, "install-plugin --reinstall");
    EXPECT_EQ(asked.exitCode, 0) << asked.out << asked.err;
    // The tool never asks for (or replaces) a launcher build.
    for (const SeenRequest& r : server.requests())
        EXPECT_FALSE(contains(r.target, "xplane-launcher")) << r.target;
}

TEST(CliPlugin, ARefusedPackageExitsNonZeroWithItsMessageAndLeavesXPlaneAlone) {
    PluginWorld world;
    // The signature is made with the right secret key but over other bytes: the package plus
    // "tampered". The refusal can then come only from the content not matching, not from an
    // unknown key.
    world.publish(signBytes(world.package + "tampered", world.maker.secretKey));
    DevServer server(world.data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    // Snapshot of the X-Plane folder, compared after the refusal to show that nothing was added,
    // changed or removed.
    const auto before = filesUnder(world.xplane);

    const Outcome refused = world.cli(server, "install-plugin");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "!! the plugin package does not match the maker's signature - refusing it\n");
    EXPECT_TRUE(contains(refused.out, "!! the plugin package does not match the maker's signature - refusing it"))
        << refused.out;
    auto after = filesUnder(world.xplane);
    // The folder lock stays behind, empty, by design.
    std::erase_if(after, [](const auto& file) { return file.first.ends_with("/.varonel-lock"); });
    EXPECT_EQ(after, before);
    // Nor is the refused package left in the temporary folder.
    for (const std::string& left : listFolder(world.temp / "tmp"))
        EXPECT_NE(left.rfind("Varonel-", 0), 0u) << "left behind: " << left;
}

}  // namespace varonel
