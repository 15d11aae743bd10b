// The Windows unpacker's check, fed with what the system's tar (bsdtar, the
// same program Windows ships as tar.exe) really lists of sound and hostile
// archives. The archives are built with libarchive, so this runs on Linux.
#include "install/tar_listing.h"

#include <gtest/gtest.h>

#include "core/platform.h"
#include "tests/install/package_builder.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// SetUp skips every test of the fixture when this path is absent, so such machines report the
// tests as skipped rather than failed.
constexpr const char* BSDTAR = "/usr/bin/bsdtar";

struct TarListing : ::testing::Test {
    TempFolder tmp;
    std::string zip = tmp / "package.zip";

    void SetUp() override {
        if (!fileStatus(BSDTAR).exists) GTEST_SKIP() << BSDTAR << " is not installed (libarchive-tools)";
    }

    // Starts bsdtar with a single flag and the zip, reads at most 1 MiB (1 << 20 bytes) of its
    // output, and requires exit code 0.
    std::string run(const char* flags) {
        AnsweringProgram program;
        int error = 0;
        EXPECT_TRUE(startAnsweringProgram({BSDTAR, flags, zip}, program, error)) << error;
        int exitCode = -1;
        std::string out = readProgramAnswer(program, 1 << 20, &exitCode);
        EXPECT_EQ(exitCode, 0) << flags;
        return out;
    }

    // Writes the bytes to package.zip and lists them twice. The verbose listing (-tvf) supplies
    // types and sizes, and the plain listing (-tf) supplies exact names. parseTarListing pairs the
    // two line by line.
    std::vector<TarEntry> listed(const std::string& bytes) {
        EXPECT_TRUE(writeWholeFile(zip, bytes));
        std::vector<TarEntry> entries;
        EXPECT_TRUE(parseTarListing(run("-tvf"), run("-tf"), entries));
        return entries;
    }
};

}  // namespace

TEST_F(TarListing, ASoundArchiveIsListedWithItsTypesSizesAndNamesWithSpaces) {
    const auto entries = listed(buildZip({zipFolder("Varonel/"), zipFile("Varonel/win x64/Varonel.xpl", noise(70000)),
                                          zipFile("Varonel/empty.txt", "")}));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Varonel/");
    EXPECT_EQ(entries[0].type, 'd');
    EXPECT_EQ(entries[1].name, "Varonel/win x64/Varonel.xpl");
    EXPECT_EQ(entries[1].type, '-');
    EXPECT_EQ(entries[1].size, 70000);
    EXPECT_EQ(entries[2].size, 0);
    // An empty refusal means the listing is accepted; {} passes default limits.
    EXPECT_EQ(tarRefusal(entries, {}), "");
}

TEST_F(TarListing, AHostileArchiveIsRefusedWithTheUnpackersWords) {
    // Each case brings its own bytes, limits and expected refusal text; c.what names the failing
    // case.
    for (const HostileArchive& c : hostileArchives("/tmp/evil.txt"))
        EXPECT_EQ(tarRefusal(listed(c.bytes), c.limits), c.refusal) << c.what;
}

TEST(TarListingLines, NamesAWindowsDriveAsAbsoluteAndRefusesListingsThatDoNotPairUp) {
    std::vector<TarEntry> entries;
    // The first call fails because one verbose line meets two names and cannot pair. The second
    // fails because "garbage" is not a listing line.
    EXPECT_FALSE(parseTarListing("-rw-r--r--  0 0 0 3 Dec 13 02:24 a\n", "a\nb\n", entries));
    EXPECT_FALSE(parseTarListing("garbage\n", "a\n", entries));
    // Windows line ends are accepted. The refusal text shows the name without its carriage return,
    // and a drive letter counts as an absolute path.
    ASSERT_TRUE(parseTarListing("-rw-r--r--  0 0 0 3 Dec 13 02:24 C:\\evil.txt\r\n", "C:\\evil.txt\r\n", entries));
    EXPECT_EQ(tarRefusal(entries, {}), "C:\\evil.txt has an absolute path");
    // Backslashes count as separators here, so a\..\..\x climbs two levels from a single folder
    // and ends outside.
    ASSERT_TRUE(parseTarListing("-rw-r--r--  0 0 0 3 Dec 13 02:24 a\\..\\..\\x\n", "a\\..\\..\\x\n", entries));
    EXPECT_EQ(tarRefusal(entries, {}), "a\\..\\..\\x points outside the folder");
}

// The unpacker reads a name only up to a NUL byte: it would write another file.
TEST(TarListingLines, ANameHoldingANulByteIsRefused) {
    // Built in steps so the NUL survives: nine characters, then an explicit '\0', then "/../../x".
    // A single literal would end at the NUL.
    const std::string name = std::string("Varonel/a", 9) + '\0' + "/../../x";
    std::vector<TarEntry> entries;
    ASSERT_TRUE(parseTarListing("-rw-r--r--  0 0 0 3 Dec 13 02:24 " + name + "\n", name + "\n", entries));
    EXPECT_EQ(tarRefusal(entries, {}), "an entry's name holds a NUL byte");
}

}  // namespace varonel
