/*
 * Checks that runSideBySide calls the job once for each index, for zero to fifty jobs and for
 * thread limits both below and above the job count. It also checks that FileOrderProgress passes a
 * report on only when its file index is not below the last one passed on, and that it does nothing
 * when its sink is null.
 */
#include "core/side_by_side.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace varonel {

TEST(SideBySide, EveryJobRunsOnceWhateverTheCountAndHowManyAtOnce) {
    const size_t counts[] = {0, 1, 3, 50};
    const size_t atOnce[] = {1, 4, 100};
    for (size_t count : counts) {
        for (size_t threads : atOnce) {
            std::vector<std::atomic<int>> runs(count);
            runSideBySide(count, threads, [&](size_t i) { ++runs[i]; });
            for (size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i], 1) << count << " jobs, " << threads << " at once, job " << i;
        }
    }
}

TEST(SideBySide, ProgressOfFilesSideBySideNeverGoesBack) {
    std::vector<int> shown;
    FileOrderProgress ordered([&](const TaskProgress& report) { shown.push_back(report.fileIndex); });
    for (int file : {1, 3, 2, 3, 4, 1, 6, 5})
        ordered({"cutting", file, 6, 0, 0});
    // Traced: 1 and 3 pass, 2 is below 3 and is dropped, the second 3 is equal and passes, 4
    // passes, 1 is dropped, 6 passes and 5 is dropped.
    EXPECT_EQ(shown, (std::vector<int>{1, 3, 3, 4, 6}));
    FileOrderProgress none(nullptr);
    none({"cutting", 1, 1, 0, 0});  // no sink: nothing happens
}

}  // namespace varonel
