#include "core/side_by_side.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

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
