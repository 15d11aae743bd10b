// Only one launcher at a time.
#include <gtest/gtest.h>

#include "core/single_instance.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

TEST(SingleInstance, aSecondLauncherGivesUpAfterItsAttempts) {
    TempFolder tmp;
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", tmp.path());
    EXPECT_TRUE(takeSingleInstance(1, 1));
    EXPECT_FALSE(takeSingleInstance(3, 1));
}
