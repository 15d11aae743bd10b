// The "Launch X-Plane" action: prepare the scenery, start the simulator,
// wait for it, then let the launcher close.
#include "actions/launch_action.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/app_state.h"
#include "core/platform.h"
#include "tests/support/devserver.h"
#include "tests/support/programs.h"
#include "tests/support/sim_folder.h"
#include "tests/support/temp_folder.h"
#include "xplane/xplane_launch.h"

namespace varonel {

namespace fs = std::filesystem;

namespace {

struct LaunchTask : ::testing::Test {
    SimFolder sim;
    ServerEndpoint savedServer;

    void SetUp() override {
        // Each test starts only once earlier background work has gone idle within the wait, since
        // the fixture then rewrites the shared appState that such work reads.
        ASSERT_TRUE(waitUntilIdle(5000));
        // The lock covers every change to appState here, because other threads read it while a
        // task runs.
        std::lock_guard<std::mutex> lock(stateMutex);
        savedServer = appState.server;
        appState.logLines.clear();
        appState.installation.xplaneRoot = sim.root;
        appState.installation.pluginFolder = sim.root + "Resources/plugins/Varonel";
        // With suppression off, the launch restores the originals before starting, as the
        // missing-simulator test below shows.
        appState.suppressOnLaunch = false;
        appState.quitRequested = false;
    }
    void TearDown() override {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.server = savedServer;
        appState.installation.xplaneRoot.clear();
        appState.installation.pluginFolder.clear();
        // TearDown leaves suppression on whatever it was before SetUp, and the quit flag cleared
        // for the next test.
        appState.suppressOnLaunch = true;
        appState.quitRequested = false;
    }

    // Update & Suppress runs before the start, against `server`.
    void suppressOnLaunchWith(const ServerEndpoint& server) {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.server = server;
        appState.suppressOnLaunch = true;
    }

    // Matches a whole log line exactly, not a prefix.
    bool logged(const std::string& line) {
        for (const std::string& l : logSnapshot())
            if (l == line) return true;
        return false;
    }
};

// A loopback port nobody listens on.
const ServerEndpoint CLOSED_PORT{"127.0.0.1", 1};

// Lets a test give a rewritten Log.txt a later time, or keep its old time so that only its size
// differs.
void setLogTime(const std::string& path, fs::file_time_type when) { fs::last_write_time(path, when); }

}  // namespace

TEST_F(LaunchTask, ASimulatorSeenAsAProcessClosesTheLauncherWithoutLookingAtTheLog) {
#ifdef _WIN32
    GTEST_SKIP() << "the simulator here is a shell script";
#endif
    // The sleeping program stands at bin/sim, and the script execs it, so the started script turns
    // into that process.
    sim.copySleep("bin/sim");
    sim.writeScript("exec \"" + sim.root + "bin/sim\" 1");
    int sleeps = 0;
    // launchTaskWith calls this function between checks with the wait it wants; here every wait
    // must ask for 2000 and is cut to 20 ms.
    launchTaskWith(appState.installation, [&](int ms) {
        EXPECT_EQ(ms, 2000);
        ++sleeps;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    EXPECT_TRUE(logged("X-Plane is starting - waiting for it to come up..."));
    EXPECT_TRUE(logged("X-Plane is running. Closing the launcher."));
    EXPECT_TRUE(appState.quitRequested);
    // Fewer sleeps than LAUNCH_CHECKS means the running process was seen before the checks ran
    // out, with no log involved.
    EXPECT_LT(sleeps, LAUNCH_CHECKS);
}

// The simulator's own process stays invisible (a script that ends at once);
// only its Log.txt shows it came up.
TEST_F(LaunchTask, AChangedLogFileCountsOnlyFromTheTwentiethCheckOn) {
    // Each case rewrites the log during one chosen sleep and states how many sleeps the task takes
    // before it treats the simulator as up.
    struct Case {
        int changeAfterSleep;  // the log is rewritten during this sleep
        bool sameSecond;       // the new log keeps the old time, only its size differs
        int expectedSleeps;
    };
    // Traced: a change during sleep 3 or 5 is only noticed at sleep 20; one during sleep 22 or 45
    // is noticed at once. The last case keeps the old time, and the size alone (7 bytes against
    // 20) still counts.
    const Case cases[] = {{3, false, 20}, {22, false, 22}, {45, false, 45}, {5, true, 20}};
    sim.writeScript("exit 0");
    for (const Case& c : cases) {
        // Each case starts from a fresh "old log", and its time is the baseline the rewrite is
        // measured against.
        std::string log = sim.tmp.write("X-Plane 12/Log.txt", "old log");
        fs::file_time_type before = fs::last_write_time(log);
        // The previous case ended with the quit flag set.
        appState.quitRequested = false;
        int sleeps = 0;
        launchTaskWith(appState.installation, [&](int) {
            if (++sleeps != c.changeAfterSleep) return;
            sim.tmp.write("X-Plane 12/Log.txt", "a new and longer log");
            // Five seconds later gives the log a new time; sameSecond puts the old time back.
            setLogTime(log, c.sameSecond ? before : before + std::chrono::seconds(5));
        });
        EXPECT_EQ(sleeps, c.expectedSleeps) << "change after sleep " << c.changeAfterSleep;
        EXPECT_TRUE(appState.quitRequested) << "change after sleep " << c.changeAfterSleep;
    }
}

TEST_F(LaunchTask, ASimulatorThatNeverShowsUpLeavesTheLauncherOpenAfterNinetyChecks) {
    sim.writeScript("exit 0");
    std::string log = sim.tmp.write("X-Plane 12/Log.txt", "old log");
    int sleeps = 0;
    const TaskResult outcome = launchTaskWith(appState.installation, [&](int) {
        // Rewritten with the same size and time: not a new log.
        if (++sleeps == 30) {
            fs::file_time_type before = fs::last_write_time(log);
            // "new log" has the same 7 bytes as "old log", and the old time is put back, so
            // nothing tells this log apart from the old one.
            sim.tmp.write("X-Plane 12/Log.txt", "new log");
            setLogTime(log, before);
        }
    });
    // Every check was used up without a sign of the simulator.
    EXPECT_EQ(sleeps, LAUNCH_CHECKS);
    EXPECT_EQ(logSnapshot().back(),
              "!! X-Plane did not come up within three minutes. Press Restore originals if you are done.");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message,
              "X-Plane did not come up within three minutes. Press Restore originals if you are done.");
    // A launch that timed out keeps the launcher open.
    EXPECT_FALSE(appState.quitRequested);
}

TEST_F(LaunchTask, ALogFileThatAppearsDuringTheWaitShowsTheSimulatorUp) {
    sim.writeScript("exit 0");
    int sleeps = 0;
    launchTaskWith(appState.installation, [&](int) {
        // No Log.txt exists at first; one created during the first sleep only counts once log
        // checks begin, so the count equals LOG_CHECKS_FROM.
        if (++sleeps == 1) sim.tmp.write("X-Plane 12/Log.txt", "");
    });
    EXPECT_EQ(sleeps, LOG_CHECKS_FROM);
    EXPECT_TRUE(appState.quitRequested);
}

TEST_F(LaunchTask, WithSuppressionOffTheOriginalsArePutBackBeforeAMissingSimulatorIsReported) {
    int sleeps = 0;
    // No script is written, so the executable is missing, and the task stops before any waiting.
    launchTaskWith(appState.installation, [&](int) { ++sleeps; });
    std::vector<std::string> lines = logSnapshot();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Restoring the original scenery...");
    EXPECT_EQ(lines.back(), "!! " + std::string(XPLANE_EXECUTABLE) + " is not in " + sim.root);
    EXPECT_EQ(sleeps, 0);
    EXPECT_FALSE(appState.quitRequested);
}

TEST_F(LaunchTask, AFailedSuppressionStillStartsTheSimulator) {
    // With nothing listening, Update & Suppress fails before the launch.
    suppressOnLaunchWith(CLOSED_PORT);  // no maps, so the pass cannot run
    sim.writeScript("exit 0");
    const TaskResult outcome =
        launchTaskWith(appState.installation, [&](int) { sim.tmp.write("X-Plane 12/Log.txt", "new log"); });
    EXPECT_TRUE(outcome.ok) << "the launch is what counts, not the preparation";
    EXPECT_TRUE(logged("Starting X-Plane anyway."));
    EXPECT_TRUE(logged("X-Plane is running. Closing the launcher."));
}

namespace {

// The descriptors a process holds beyond its standard three, each with what
// it names ("socket:[...]", a path).
std::vector<std::string> descriptorsBeyondTheStandardOnes(const std::string& process) {
    // On any error the directory iteration yields nothing, and a failed read_symlink gives an
    // empty target.
    std::vector<std::string> held;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + process + "/fd", error)) {
        const std::string fd = entry.path().filename().string();
        if (fd == "0" || fd == "1" || fd == "2") continue;
        held.push_back(fd + " -> " + fs::read_symlink(entry.path(), error).string());
    }
    return held;
}

}  // namespace

// The simulator runs for hours: a connection of ours handed to it would stay
// open to the maker's server for the whole flight.
TEST_F(LaunchTask, TheSimulatorHoldsNoneOfTheLaunchersConnectionsOrFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "/proc is Linux's; the Windows start hands over no handle (see the StartProgram tests)";
#endif
    // Serves the demo data, so the suppression before the start really talks to a server.
    DevServer server(std::string(VARONEL_SOURCE_DIR) + "/demo/server-data");
    ASSERT_TRUE(server.running()) << server.failure();
    suppressOnLaunchWith(server.endpoint());
    sim.copySleep("bin/sim");
    const std::string pidFile = sim.root + "sim.pid";
    // The script records its PID and then execs the sleeping program, which keeps that PID.
    sim.writeScript("echo $$ > \"" + pidFile + "\"; exec \"" + sim.root + "bin/sim\" 30");
    launchTaskWith(appState.installation, [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    ASSERT_TRUE(logged("X-Plane is running. Closing the launcher."));
    EXPECT_GE(server.requests().size(), 2u);
    std::string pid = slurp(pidFile);
    // The PID text is cut at its newline and must be digits only before it goes into a /proc path
    // and std::stoll.
    pid.erase(pid.find_last_not_of("\n") + 1);
    ASSERT_FALSE(pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) << pid;
    // The launcher keeps its connections to the server open meanwhile.
    bool socketKept = false;
    // "self" is this test process, which must still hold a socket, so the check below is not empty
    // by chance.
    for (const std::string& held : descriptorsBeyondTheStandardOnes("self"))
        socketKept = socketKept || held.find("socket:") != std::string::npos;
    EXPECT_TRUE(socketKept);
    // The shell that starts the simulator and the simulator's own start open
    // files for a moment; a descriptor handed over by the launcher stays.
    const std::string simulator = fs::weakly_canonical(sim.root + "bin/sim").string();
    std::vector<std::string> held;
    // This polls up to 100 times at 50 ms. It stops once /proc shows the simulator binary itself
    // running, meaning exec is done, and it holds no extra descriptors.
    for (int tries = 0; tries < 100; ++tries) {
        std::error_code error;
        const bool started = fs::read_symlink("/proc/" + pid + "/exe", error).string() == simulator;
        held = descriptorsBeyondTheStandardOnes(pid);
        if (started && held.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Any descriptor still held after the polling shows up here with its target.
    EXPECT_EQ(held, std::vector<std::string>{});
    // This ends the simulator, which was started to sleep for 30.
    askProgramToEnd(std::stoll(pid));
}

TEST_F(LaunchTask, WithoutAnInstallationNothingIsPreparedOrStarted) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // Both paths empty means no installation is known.
        appState.installation.xplaneRoot.clear();
        appState.installation.pluginFolder.clear();
    }
    const TaskResult outcome = launchTaskWith(appState.installation, [](int) {});
    // The only log line is the not-found message, so no restore or suppression was attempted.
    EXPECT_EQ(logSnapshot(), std::vector<std::string>{"!! X-Plane 12 was not found. Use Browse to point at it."});
    EXPECT_FALSE(outcome.ok);
}

TEST_F(LaunchTask, ACancelledPreparationNeverStartsTheSimulator) {
    suppressOnLaunchWith(CLOSED_PORT);
    const std::string started = sim.root + "started";
    // If the script ever ran, it would create the "started" file.
    sim.writeScript("touch '" + started + "'");
    appState.cancelRequested = true;  // pressed while the scenery was being prepared
    const TaskResult outcome = launchTaskWith(appState.installation, [](int) {});
    // The shared flag is cleared right after the run, so later tests launch normally.
    appState.cancelRequested = false;
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, LAUNCH_CANCELLED_TEXT);
    EXPECT_FALSE(logged("Starting X-Plane anyway."));
    EXPECT_FALSE(exists(started));
    EXPECT_FALSE(appState.quitRequested);
}

}  // namespace varonel
