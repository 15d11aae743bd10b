#include "packs/inventory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/platform.h"
#include "tests/support/xplane_folder.h"

namespace varonel {

namespace {

const std::string APT = "/Earth nav data/apt.dat";

std::string writePackFile(XPlaneFolder& xp, const std::string& folder) {
    return xp.temp.write(folder + APT, "I\n1100 x\n99\n");
}

TEST(Inventory, PacksComeInIniOrderWithTheGlobalFileLast) {
    XPlaneFolder xp;
    std::string global = xp.writeGlobal("I\n");
    std::string demo = xp.addPack("KSEA Demo Area", "I\n");
    std::string other = xp.addPack("EGLL", "I\n");
    EXPECT_EQ(demo, xp.root() + "Custom Scenery/KSEA Demo Area" + APT);
    EXPECT_EQ(listAptDats(xp.root()), (std::vector<std::string>{demo, other, global}));
}

TEST(Inventory, TheGlobalEntryInTheMiddleKeepsItsPlaceAndIsNotRepeated) {
    XPlaneFolder xp;
    std::string global = xp.writeGlobal("I\n");
    std::string first = xp.addPack("First", "I\n");
    xp.addIniLine("SCENERY_PACK *GLOBAL_AIRPORTS*");
    std::string last = xp.addPack("Last", "I\n");
    EXPECT_EQ(listAptDats(xp.root()), (std::vector<std::string>{first, global, last}));
}

TEST(Inventory, LineFormsThatNameNoPackAreIgnored) {
    XPlaneFolder xp;
    std::string kept = writePackFile(xp, "Custom Scenery/Kept");
    writePackFile(xp, "Custom Scenery/Off");
    const char* ignored[] = {
        "SCENERY_PACK_DISABLED Custom Scenery/Off/",  // keyword without its space
        "SCENERY_PACK ",                              // keyword with nothing after it
        "SCENERY_PACK ///  ",                         // only slashes and spaces
        "scenery_pack Custom Scenery/Off/",           // keyword is case-sensitive
        " SCENERY_PACK Custom Scenery/Off/",
    };
    for (const char* line : ignored) xp.addIniLine(line);
    xp.addIniLine("SCENERY_PACK Custom Scenery/Kept/ \r");  // CRLF and trailing space
    EXPECT_EQ(listAptDats(xp.root()), (std::vector<std::string>{kept}));
}

// Read up to the NUL, the line named the pack's own apt.dat, and the name of
// its backup named that apt.dat too: a restore took the file for its own
// backup and deleted it.
TEST(Inventory, APackLineHoldingANulByteNamesNoFolder) {
    XPlaneFolder xp;
    std::string kept = writePackFile(xp, "Custom Scenery/Kept");
    writePackFile(xp, "Custom Scenery/Hidden");
    xp.addIniLine("SCENERY_PACK Custom Scenery/Hidden/Earth nav data/apt.dat" + std::string(1, '\0'));
    xp.addIniLine("SCENERY_PACK Custom Scenery/Kept/");
    xp.addIniLine("SCENERY_PACK Custom Scenery/Hidden" + std::string(1, '\0') + "/");
    EXPECT_EQ(listAptDats(xp.root()), (std::vector<std::string>{kept}));
    EXPECT_EQ(listAptDatCandidates(xp.root()), (std::vector<std::string>{kept, xp.globalAptDat()}));
    EXPECT_EQ(packLinesWithNul(xp.root()), (std::vector<int>{5, 7}));
}

TEST(Inventory, EntriesResolveRelativeOrAbsolute) {
    XPlaneFolder xp;
    std::string absolute = writePackFile(xp, "elsewhere/EGLL");
    // A Windows-style absolute entry: backslashes become "/" and the drive
    // colon marks it absolute; here the folder holding it stands for the drive.
    std::string windowsForm = xp.temp.path() + "\\elsewhere\\EGLL\\";
    xp.addIniLine("SCENERY_PACK " + windowsForm);
    std::string relative = writePackFile(xp, "Custom Scenery/Rel");
    xp.addIniLine("SCENERY_PACK Custom Scenery\\Rel");
    xp.addIniLine("SCENERY_PACK Custom Scenery/Rel/");  // the same file again: listed once
    EXPECT_EQ(listAptDats(xp.root()), (std::vector<std::string>{absolute, relative}));
}

TEST(Inventory, APackUnderTwoSpellingsIsListedOnceUnderTheFirst) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder symlink needs a privilege on Windows, and Wine makes none";
#endif
    XPlaneFolder xp;
    std::string global = xp.writeGlobal("I\n");
    std::string real = xp.addPack("Real", "I\n");
    std::filesystem::create_directory_symlink(xp.root() + "Custom Scenery/Real", xp.root() + "Custom Scenery/Alias");
    const char* again[] = {
        "SCENERY_PACK Custom Scenery/Alias/",                  // a symlinked folder
        "SCENERY_PACK Custom Scenery/Real/",                   // the same line twice
        "SCENERY_PACK Custom Scenery/./Real",                  // another spelling of the path
        "SCENERY_PACK *GLOBAL_AIRPORTS*",                      // the global file, which comes last anyway
        "SCENERY_PACK Global Scenery/Global Airports",         // and again as a pack folder
    };
    for (const char* line : again) xp.addIniLine(line);
    EXPECT_EQ(listAptDats(xp.root()), (std::vector<std::string>{real, global}));
}

TEST(Inventory, AnEntryWithAColonIsNotLookedUpUnderTheRoot) {
#ifdef _WIN32
    GTEST_SKIP() << "a colon cannot be part of a file name here";
#endif
    XPlaneFolder xp;
    writePackFile(xp, "Custom Scenery/D:");  // exists under the root, but "D:" means a drive
    xp.addIniLine("SCENERY_PACK Custom Scenery/D:");
    EXPECT_TRUE(listAptDats(xp.root()).empty());
}

TEST(Inventory, WithoutAnIniOnlyTheGlobalFileIsSeen) {
    XPlaneFolder xp;
    removeFile(xp.root() + "Custom Scenery/scenery_packs.ini");
    EXPECT_TRUE(listAptDats(xp.root()).empty());
    std::string global = xp.writeGlobal("I\n");
    EXPECT_EQ(listAptDats(xp.root()), (std::vector<std::string>{global}));
}

TEST(Inventory, PackNameOfNamesThePackFolder) {
    struct Case {
        std::string path;
        std::string name;
    };
    const Case cases[] = {
        {"/x/Custom Scenery/KSEA Demo Area" + APT, "KSEA Demo Area"},
        {"C:\\X-Plane 12\\Custom Scenery\\EGLL\\Earth nav data\\apt.dat", "EGLL"},
        {"Pack" + APT, "Pack"},
        {"/x/Global Scenery/Global Airports" + APT, ""},
        {"/x/Custom Scenery/Pack/apt.dat", ""},
        {APT, ""},
        {"/x/Custom Scenery/Pack/earth nav data/apt.dat", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(packNameOf(c.path), c.name) << c.path;
}

}  // namespace

}  // namespace varonel
