// Seeing the simulator run and starting it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/platform.h"
#include "core/sim_process.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"
#include "xplane/xplane_launch.h"

namespace fs = std::filesystem;

namespace {

// An installation whose name has capitals, so the check must lower-case it.
struct SimFolder {
    TempFolder tmp;
    std::string root = tmp / "X-Plane 12/";

    SimFolder() { tmp.write("X-Plane 12/Resources/version.txt", "12.1.0"); }

    // A program that keeps running from inside the installation for a moment.
    std::string copySleep(const std::string& relative) const {
        std::string target = root + relative;
        fs::create_directories(fs::path(target).parent_path());
        fs::copy_file(sleepProgram(), target);
        fs::permissions(target, fs::perms::owner_all);
        return target;
    }

    void writeScript(const std::string& body) const {
        std::string exe = tmp.write("X-Plane 12/" + std::string(XPLANE_EXECUTABLE), "#!/bin/sh\n" + body + "\n");
        fs::permissions(exe, fs::perms::owner_all);
    }
};

}  // namespace

TEST(XPlaneRunning, AProgramStartedFromInsideTheInstallationCounts) {
    SimFolder sim;
    std::string program = sim.copySleep("Resources/tools/helper");
    EXPECT_FALSE(isXPlaneRunning(sim.root));
    ASSERT_TRUE(startProgram({program, "1"}, "", true, NO_WAIT).started);
    EXPECT_TRUE(isXPlaneRunning(sim.root));
    EXPECT_FALSE(isXPlaneRunning(""));
}

TEST(LaunchXPlane, AMissingOrUnstartableSimulatorSaysWhy) {
    SimFolder sim;
    std::string message;
    EXPECT_FALSE(launchXPlane(sim.root, message));
    EXPECT_EQ(message, std::string(XPLANE_EXECUTABLE) + " is not in " + sim.root);

#ifdef _WIN32
    GTEST_SKIP() << "a file without the permission to run is a POSIX notion";
#endif
    // No permission to run it: there is nobody to ask for more here.
    sim.tmp.write("X-Plane 12/" + std::string(XPLANE_EXECUTABLE), "#!/bin/sh\n");
    EXPECT_FALSE(launchXPlane(sim.root, message));
    EXPECT_EQ(message, "could not start X-Plane (error 13 - Permission denied)");
}

TEST(LaunchXPlane, StartsTheSimulatorInItsOwnFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "the simulator here is a shell script";
#endif
    SimFolder sim;
    // Renamed into place: the test must never read the file half written.
    sim.writeScript("pwd > started-in.part && mv started-in.part started-in");
    std::string message;
    ASSERT_TRUE(launchXPlane(sim.root, message)) << message;
    for (int i = 0; i < 500 && slurp(sim.root + "started-in") == "<missing>"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(slurp(sim.root + "started-in"), sim.tmp / "X-Plane 12\n");
}
