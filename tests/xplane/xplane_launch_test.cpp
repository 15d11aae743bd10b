// Seeing the simulator run and starting it.
#include <gtest/gtest.h>

#include "core/platform.h"
#include "core/sim_process.h"
#include "tests/support/programs.h"
#include "tests/support/sim_folder.h"
#include "tests/support/temp_folder.h"
#include "xplane/xplane_launch.h"

namespace varonel {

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

}  // namespace varonel
