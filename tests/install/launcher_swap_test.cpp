// Putting a checked new build in place of the running launcher, on both
// systems: a failed rename says the system's own reason and leaves the
// running build where it was.
#include <gtest/gtest.h>

#include <string>

#include "core/platform.h"
#include "install/self_update.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// The injected input/output error as the system names it, never the
// "Success" of an errno no Windows call sets. Windows' wording of its text
// differs between versions (and Wine), so there only its number is held.
#ifdef _WIN32
const std::string IO_ERROR = "error 1117 - ";
#else
const std::string IO_ERROR = "error 5 - Input/output error";
#endif

struct LauncherSwap : ::testing::Test {
    TempFolder tmp;
    std::string ownPath = tmp / "bin/varonel-launcher";

    void SetUp() override { tmp.write("bin/varonel-launcher", "running build"); }
    void TearDown() override { setFaultHook(nullptr); }
};

TEST_F(LauncherSwap, AFailedRenameSaysWhyAndPutsTheRunningBuildBack) {
    struct Case {
        const char* failingTarget;
        std::string message;
    };
    const Case cases[] = {
        {".old", "could not move the running launcher aside: " + IO_ERROR},
        {"varonel-launcher", "could not put the new launcher in place: " + IO_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failingTarget);
        const std::string suffix = c.failingTarget;
        bool failed = false;  // only the first such rename fails: putting the old build back works
        setFaultHook([&](FileOp op, const std::string& path) {
            const bool hit = !failed && op == FileOp::RENAME && path.size() >= suffix.size() &&
                             path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
            failed = failed || hit;
            return hit;
        });
        std::string message;
        ASSERT_TRUE(writeWholeFile(newBuildPath(ownPath), "new build"));
        EXPECT_FALSE(replaceRunningLauncher(ownPath, message));
        setFaultHook(nullptr);
#ifdef _WIN32
        EXPECT_EQ(message.substr(0, c.message.size()), c.message);
#else
        EXPECT_EQ(message, c.message);
#endif
        EXPECT_EQ(slurp(ownPath), "running build");
        EXPECT_FALSE(exists(ownPath + ".new"));
        EXPECT_FALSE(exists(ownPath + ".old"));
    }
    std::string message;
    EXPECT_FALSE(replaceRunningLauncher("", message));
    EXPECT_EQ(message, "could not find my own path");
}

}  // namespace

}  // namespace varonel
