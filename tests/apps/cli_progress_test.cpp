// The command-line tool's progress line.
#include <gtest/gtest.h>

#include "apps/cli_run.h"

namespace varonel {

TEST(CliProgress, TheLineSaysTheStepTheFileAndTheMegabytesKnownSoFar) {
    struct Case {
        TaskProgress progress;
        const char* line;
    };
    // Fields are the step name, file number, file count, bytes done and bytes total. A missing
    // part is left out of the line. Bytes are shown in MB of 2^20: 45 << 20 = 47185920 bytes
    // prints as "45".
    const Case cases[] = {
        {{}, "suppressing..."},
        {{"fetching", 0, 0, 0, 0}, "suppressing... fetching"},
        {{"restoring", 2, 7, 0, 0}, "suppressing... restoring file 2 of 7"},
        {{"cutting", 21, 21, 45 << 20, 170 << 20}, "suppressing... cutting file 21 of 21, 45 of 170 MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(progressText("suppressing", c.progress), c.line);
}

}  // namespace varonel
