// Only one launcher at a time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/single_instance.h"
#include "tests/support/temp_folder.h"

TEST(SingleInstance, aSecondLauncherGivesUpAfterItsAttempts) {
    TempFolder tmp;
    ::setenv("XDG_RUNTIME_DIR", tmp.path().c_str(), 1);
    EXPECT_TRUE(takeSingleInstance(1, 1));
    EXPECT_FALSE(takeSingleInstance(3, 1));
}
