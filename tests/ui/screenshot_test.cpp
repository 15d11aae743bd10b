// The real launcher in a real window: a private X server (Xvfb; under Wine the
// session's own), a temporary X-Plane folder and the stand-in server. The program writes its window from
// the back buffer into a PNG, which is read back here and checked where a
// pilot would look: the status dots and the progress bar. The PNGs stay in
// the build folder for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include <stb_image.h>

#include "core/platform.h"
#include "engine/airport_picture.h"
#include "install/plugin_platform.h"
#include "install/self_update.h"
#include "install/signature.h"
#include "tests/support/devserver.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xplane_folder.h"
#include "tools/sign/signing.h"
#include "ui/palette.h"

namespace varonel {

namespace {

const std::string DEMO = std::string(VARONEL_SOURCE_DIR) + "/demo";

// The built launcher.
std::string launcherProgram() {
#ifdef _WIN32
    return std::string(VARONEL_BINARY_DIR) + "/apps/varonel-launcher.exe";
#else
    return std::string(VARONEL_BINARY_DIR) + "/apps/varonel-launcher";
#endif
}

// An X server of our own on a free display, gone with the test. Under Wine the
// windows go to the session's display (scripts/wine_prefix.sh starts one).
struct PrivateDisplay {
    ChildProgram server;
    std::string display;

    PrivateDisplay() {
#ifdef _WIN32
        if (const char* session = std::getenv("DISPLAY")) display = session;
#else
        int error = 0;
        if (!fileStatus("/usr/bin/Xvfb").exists) return;
        if (!startProgramWithOutput({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten",
                                     "tcp"},
                                    server, error))
            return;
        std::string number;
        if (readProgramLine(server, number, 20000) && !number.empty()) display = ":" + number;
#endif
    }
    ~PrivateDisplay() { stopProgram(server); }
};

struct Image {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

    bool load(const std::string& path) {
        int channels = 0;
        pixels.reset(stbi_load(path.c_str(), &width, &height, &channels, 4));
        return pixels != nullptr;
    }
    ImVec4 at(int x, int y) const {
        const unsigned char* p = pixels.get() + (static_cast<size_t>(y) * width + x) * 4;
        return rgba(p[0], p[1], p[2], p[3]);
    }
};

bool near(const ImVec4& a, const ImVec4& b) {
    return std::fabs(a.x - b.x) * 255 <= 8 && std::fabs(a.y - b.y) * 255 <= 8 && std::fabs(a.z - b.z) * 255 <= 8;
}

const char* paletteName(const ImVec4& c) {
    if (near(c, colGood)) return "good";
    if (near(c, colBad)) return "bad";
    if (near(c, colWarn)) return "warn";
    if (near(c, colDim)) return "dim";
    return nullptr;
}

// The status dots sit in one column, 6 px right of the value column: the
// colours of the first six solid runs down that column, top to bottom.
std::vector<std::string> statusDots(const Image& image) {
    const int x = 98;
    std::vector<std::string> dots;
    std::string current;
    int run = 0;
    for (int y = 0; y < image.height && dots.size() < 6; ++y) {
        const char* name = paletteName(image.at(x, y));
        if (name && current == name) {
            ++run;
        } else {
            if (run >= 6) dots.push_back(current);
            current = name ? name : "";
            run = name ? 1 : 0;
        }
    }
    return dots;
}

// The longest horizontal run of one colour anywhere below `fromY`.
int longestRun(const Image& image, const ImVec4& colour, int fromY) {
    int best = 0;
    for (int y = fromY; y < image.height; ++y) {
        int run = 0;
        for (int x = 0; x < image.width; ++x) {
            run = near(image.at(x, y), colour) ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

struct ScreenshotTest : ::testing::Test {
    TempFolder home;
    ScopedEnv env;
    XPlaneFolder xplane;
    TempFolder serverData;
    std::unique_ptr<DevServer> server;

    void SetUp() override {
        createFolders(home / "run");
        env.set("XDG_RUNTIME_DIR", home / "run");
        env.set("LOCALAPPDATA", home / "data");
        env.set("HOME", home / "home");
        xplane.writeGlobal(slurp(DEMO + "/xplane/Global Scenery/Global Airports/Earth nav data/apt.dat"));
        for (const char* pack : {"Aerosoft - LOWI Mountain", "KSEA Demo Area"})
            xplane.addPack(pack, slurp(DEMO + "/xplane/Custom Scenery/" + pack + "/Earth nav data/apt.dat"));
        xplane.temp.write(std::string("Resources/plugins/Varonel/") + thisPlatform().pluginBinary, "plugin");
        xplane.temp.write("Resources/version.txt", "12.1.0\n");
        xplane.temp.write("Resources/plugins/Varonel/version.txt", "1.0.0\n");
        // A copy: the slow-answer test writes its faults.json into the data folder.
        const std::string demoData = DEMO + "/server-data";
        for (const auto& [path, content] : filesUnder(demoData))
            serverData.write(path.substr(demoData.size() + 1), content);
        server = std::make_unique<DevServer>(serverData.path());
    }

    // Runs the launcher (the built one unless `program` names a copy) until it
    // has written its window at `when`, into NAME.png (NAME: `when` unless
    // given); the PNG's path.
    std::string screenshot(const std::string& display, const std::string& when, std::string program = "",
                           const std::string& name = "") {
        const std::string folder = std::string(VARONEL_BINARY_DIR) + "/tests/ui/screenshots";
        createFolders(folder);
        const std::string png = folder + "/" + (name.empty() ? when : name) + ".png";
        removeFile(png);
        env.set("DISPLAY", display);
        env.set("VARONEL_SCREENSHOT", png);
        env.set("VARONEL_SCREENSHOT_AT", when);
        ChildProgram launcher;
        int error = 0;
        if (program.empty()) program = launcherProgram();
        EXPECT_TRUE(startProgramWithOutput({program, "--xplane", xplane.root(), "--host",
                                            "127.0.0.1:" + std::to_string(server->port())},
                                           launcher, error));
        std::string line;
        bool written = false;
        while (readProgramLine(launcher, line, 60000))
            if (line == "screenshot: " + png) written = true;
        stopProgram(launcher);
        std::cout << "screenshot: " << png << "\n";
        return written ? png : std::string();
    }
};

}  // namespace

TEST_F(ScreenshotTest, AfterTheStartUpCheckTheDotsShowTheInstallationAsItIs) {
    PrivateDisplay x;
    if (x.display.empty()) GTEST_SKIP() << "no Xvfb to open a window on";
    ASSERT_TRUE(server->running()) << server->failure();
    const std::string png = screenshot(x.display, "idle");
    ASSERT_FALSE(png.empty());
    Image image;
    ASSERT_TRUE(image.load(png));
#ifdef _WIN32
    // The window is 900 wide with its frame; the back buffer is its client area.
    EXPECT_GE(image.width, 860);
    EXPECT_LT(image.width, 900);
#else
    EXPECT_EQ(image.width, 900);
#endif
    // X-Plane found, plugin current, server connected, scenery original, sim
    // not running, no xPilot.
    EXPECT_EQ(statusDots(image), std::vector<std::string>({"good", "good", "good", "warn", "good", "dim"}));
    // No task runs: no progress bar.
    EXPECT_LT(longestRun(image, colWarn, 300), 30);
}

TEST_F(ScreenshotTest, WhatWouldChangeDrawsTheAirportsLightsLitAndDark) {
    PrivateDisplay x;
    if (x.display.empty()) GTEST_SKIP() << "no Xvfb to open a window on";
    ASSERT_TRUE(server->running()) << server->failure();
    env.set("VARONEL_SCREENSHOT_PICTURE", "EDDM");
    const std::string png = screenshot(x.display, "idle", "", "picture");
    ASSERT_FALSE(png.empty());
    Image image;
    ASSERT_TRUE(image.load(png));
    const auto colour = [](ShapeKind kind) {
        const unsigned rgb = shapeLook(kind).rgb;
        return rgba(static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                    static_cast<int>(rgb & 0xff));
    };
    // The picture's straight taxiway, lit and dark pieces, runs level across it.
    EXPECT_GE(longestRun(image, colour(ShapeKind::LIT), 300), 40);
    EXPECT_GE(longestRun(image, colour(ShapeKind::DARK), 300), 40);
    // The area the picture has to itself.
    EXPECT_GE(longestRun(image, rgba(0xf7, 0xf7, 0xf2), 300), 300);
}

TEST_F(ScreenshotTest, WhileTheServerIsSlowTheProgressBarMovesBesideTheBusyLabel) {
    PrivateDisplay x;
    if (x.display.empty()) GTEST_SKIP() << "no Xvfb to open a window on";
    ASSERT_TRUE(server->running()) << server->failure();
    server->setFaults(R"({"/api/suppress/geometry": {"mode": "stall", "ms": 8000}})");
    const std::string png = screenshot(x.display, "busy");
    ASSERT_FALSE(png.empty());
    Image image;
    ASSERT_TRUE(image.load(png));
    // The maps are still on their way: the server row is red meanwhile.
    EXPECT_EQ(statusDots(image), std::vector<std::string>({"good", "good", "bad", "warn", "good", "dim"}));
    EXPECT_GE(longestRun(image, colWarn, 300), 30);
}

TEST_F(ScreenshotTest, AfterASelfUpdateTheHeaderOffersRestartNowAndANewerPluginItsButton) {
    PrivateDisplay x;
    if (x.display.empty()) GTEST_SKIP() << "no Xvfb to open a window on";
    ASSERT_TRUE(server->running()) << server->failure();
    // A copy of the launcher replaces itself, never the build.
    std::string program;
    ASSERT_TRUE(readWholeFile(launcherProgram(), program));
    const std::string copy = home.write("bin/" + launcherProgram().substr(launcherProgram().rfind('/') + 1), program);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    SigningKeyPair maker;
    ASSERT_TRUE(makeSigningKeyPair(maker));
    home.write(std::string("data/Varonel/") + RELEASE_KEY_FILE, maker.publicKey + "\n");
    const std::string platform = thisPlatform().launcherPlatform;
    const std::string build = thisPlatform().programMagic + std::string(SMALLEST_LAUNCHER_BUILD, 'b');
    const std::string served = serverData.write("files/downloads/" + platform + "-9.0.0", build);
    serverData.write("version/" + platform + ".json",
                     R"({"version": "9.0.0", "url": "/downloads/)" + platform + R"(-9.0.0", "sig": ")" +
                         signRelease(served, platform, "9.0.0", maker.secretKey) + R"("})");
    serverData.write("version/xplane.json", R"({"version": "1.1.0", "url": "/downloads/Varonel-1.1.0.zip"})");

    const std::string png = screenshot(x.display, "idle", copy, "updated");
    ASSERT_FALSE(png.empty());
    EXPECT_TRUE(slurp(copy) == build);
    Image image;
    ASSERT_TRUE(image.load(png));
    // The plugin row offers 1.1.0: an amber dot and its Update button.
    EXPECT_EQ(statusDots(image), std::vector<std::string>({"good", "warn", "good", "warn", "good", "dim"}));
    // "- updated" in amber on the header line (anti-aliased text: a few exact pixels).
    int warnInHeader = 0;
    for (int row = 0; row < 34; ++row)
        for (int column = 300; column < image.width; ++column) warnInHeader += near(image.at(column, row), colWarn) ? 1 : 0;
    EXPECT_GE(warnInHeader, 5);
}

}  // namespace varonel
