// Unpacking a downloaded archive: a sound one lands whole, a hostile one is
// refused before a single file is written.
#include <gtest/gtest.h>

#include "core/platform.h"
#include "install/unpack.h"
#include "tests/install/package_builder.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

struct Unpack : ::testing::Test {
    TempFolder tmp;
    std::string zip = tmp / "package.zip";
    std::string destination = tmp / "stage";

    // The stage folder starts out empty, which is what the refusal tests check after each attempt.
    void SetUp() override { createFolders(destination); }

    // Default limits are used unless a hostile case supplies its own; the archive is rewritten
    // before every call.
    bool unpack(const std::string& bytes, std::string& message, const UnpackLimits& limits = {}) {
        EXPECT_TRUE(writeWholeFile(zip, bytes));
        return unpackZip(zip, destination, message, limits);
    }
};

}  // namespace

TEST_F(Unpack, ASoundArchiveLandsWithItsFoldersAndExactBytes) {
    const std::string binary = noise(70000);  // more than one read block
    std::string message;
    ASSERT_TRUE(unpack(buildZip({zipFolder("Varonel/"), zipFile("Varonel/lin_x64/Varonel.xpl", binary),
                                 zipFile("Varonel/resources/empty.txt", ""), zipFile("Varonel/readme.txt", "hello")}),
                       message))
        << message;
    // The folder entry is not counted; the empty file is, so three files land.
    EXPECT_EQ(filesUnder(destination).size(), 3u);
    // Compared with EXPECT_TRUE so that a mismatch does not print both 70000-byte strings.
    EXPECT_TRUE(slurp(destination + "/Varonel/lin_x64/Varonel.xpl") == binary);
    EXPECT_EQ(slurp(destination + "/Varonel/readme.txt"), "hello");
    EXPECT_TRUE(exists(destination + "/Varonel/resources/empty.txt"));
}

TEST_F(Unpack, AHostileArchiveIsRefusedBeforeAnythingIsWritten) {
    // Every case must leave the stage folder empty and must not create evil.txt beside it in tmp.
    // The message wraps the listing's refusal in a fixed prefix.
    for (const HostileArchive& c : hostileArchives(tmp / "evil.txt")) {
        std::string message;
        EXPECT_FALSE(unpack(c.bytes, message, c.limits)) << c.what;
        EXPECT_EQ(message, "the download could not be unpacked (" + c.refusal + ")") << c.what;
        EXPECT_TRUE(listFolder(destination).empty()) << c.what;
        EXPECT_FALSE(exists(tmp / "evil.txt")) << c.what;
    }
}

TEST_F(Unpack, ABrokenArchiveIsRefusedWithTheReadersReason) {
    const std::string sound = buildZip({zipFile("Varonel/a.txt", noise(5000))});
    // Two broken inputs: "PK" followed by noise, and a valid zip cut at half its length, so its
    // central directory is missing.
    const std::string cases[] = {"PK" + noise(3000), sound.substr(0, sound.size() / 2)};
    for (const std::string& bytes : cases) {
        std::string message;
        EXPECT_FALSE(unpack(bytes, message));
        // rfind(prefix, 0) == 0 is a starts-with test. Only the prefix is fixed, because the
        // reason inside the brackets comes from the reader.
        EXPECT_EQ(message.rfind("the download could not be unpacked (", 0), 0u) << message;
        EXPECT_TRUE(listFolder(destination).empty()) << message;
    }
}

}  // namespace varonel
