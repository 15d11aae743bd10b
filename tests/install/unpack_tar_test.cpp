// The Windows unpacker where the system has no tar.exe (Wine has none).
#ifdef _WIN32
#include <gtest/gtest.h>

#include "core/platform.h"
#include "install/unpack.h"
#include "tests/support/temp_folder.h"

namespace varonel {

TEST(UnpackWithTar, ASystemWithoutTarSaysSoAndWritesNothing) {
    if (fileStatus(systemFolder() + "/tar.exe").exists) GTEST_SKIP() << "this system has a tar.exe";
    TempFolder tmp;
    ASSERT_TRUE(writeWholeFile(tmp / "package.zip", "PK not really"));
    ASSERT_TRUE(createFolders(tmp / "stage"));
    std::string message;
    EXPECT_FALSE(unpackZip(tmp / "package.zip", tmp / "stage", message));
    EXPECT_EQ(message, "this Windows has no tar.exe to unpack the download");
    EXPECT_TRUE(listFolder(tmp / "stage").empty());
}

}  // namespace varonel
#endif
