// The backup's name, the backups whose apt.dat is gone, and what a killed run leaves.
#include "scenery/backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/platform.h"
#include "packs/inventory.h"
#include "tests/support/xplane_folder.h"

namespace varonel {

namespace {

// Suffix joined to a pack folder to reach its apt.dat and, with ".varonel-orig", its backup.
const std::string APT = "/Earth nav data/apt.dat";

}

// Kept still has its apt.dat, so it is listed as an apt.dat and not as an orphan; Gone keeps only
// its backup.
TEST(Backups, APackWhoseAptDatWasDeletedShowsOnlyAsAnOrphanedBackup) {
    XPlaneFolder xp;
    std::string gone = xp.addPack("Gone", "I\n");
    std::string kept = xp.addPack("Kept", "I\n");
    xp.addIniLine("SCENERY_PACK Custom Scenery/Gone/");  // listed twice, reported once
    xp.temp.write("Custom Scenery/Gone" + APT + ".varonel-orig", "orig");
    xp.temp.write("Custom Scenery/Kept" + APT + ".varonel-orig", "orig");  // apt.dat still there
    // Removes Gone's apt.dat and leaves its backup behind.
    removeFile(gone);

    EXPECT_EQ(listAptDats(xp.root()), (std::vector<std::string>{kept}));
    EXPECT_EQ(listOrphanedBackups(xp.root()), (std::vector<std::string>{gone}));
}

TEST(Backups, AnOrphanedBackupUnderTwoSpellingsIsReportedOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder symlink needs a privilege on Windows, and Wine makes none";
#endif
    XPlaneFolder xp;
    std::string real = xp.addPack("Real", "I\n");
    // Alias and "./Real" both reach the same folder, so one orphan must come out under Real's
    // path.
    std::filesystem::create_directory_symlink(xp.root() + "Custom Scenery/Real", xp.root() + "Custom Scenery/Alias");
    xp.addIniLine("SCENERY_PACK Custom Scenery/Alias/");
    xp.addIniLine("SCENERY_PACK Custom Scenery/./Real");
    xp.temp.write("Custom Scenery/Real" + APT + ".varonel-orig", "orig");
    removeFile(real);
    EXPECT_EQ(listOrphanedBackups(xp.root()), (std::vector<std::string>{real}));
}

TEST(Backups, TheGlobalFileIsAnOrphanWhetherListedOrNot) {
    // The global backup is found whether or not the ini lists *GLOBAL_AIRPORTS*.
    for (bool listedInIni : {false, true}) {
        XPlaneFolder xp;
        if (listedInIni) xp.addIniLine("SCENERY_PACK *GLOBAL_AIRPORTS*");
        xp.temp.write("Global Scenery/Global Airports" + APT + ".varonel-orig", "orig");
        EXPECT_EQ(listOrphanedBackups(xp.root()), (std::vector<std::string>{xp.globalAptDat()}))
            << "listed: " << listedInIni;
    }
}

// Only the -tmp and -part suffixes at the very end of a name are swept; orig, cut and a name with
// -tmp in its middle are kept.
TEST(Backups, SweepingRemovesOnlyOurTemporaryFiles) {
    TempFolder tmp;
    std::string keep[] = {tmp.write("apt.dat", "a"), tmp.write("apt.dat.varonel-orig", "o"),
                          tmp.write("apt.dat.varonel-cut", "1 2\n"), tmp.write("notes.varonel-tmp.txt", "n")};
    tmp.write("apt.dat.varonel-tmp", "half a cut");
    tmp.write("apt.dat.varonel-part", "half a copy");
    // A half-made backup copy ends in -part, so it goes too.
    tmp.write("apt.dat.varonel-orig.varonel-part", "half a backup");
    sweepLeftovers(tmp.path());
    std::vector<std::string> names = listFolder(tmp.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"apt.dat", "apt.dat.varonel-cut", "apt.dat.varonel-orig",
                                               "notes.varonel-tmp.txt"}));
    for (const std::string& path : keep) EXPECT_TRUE(fileStatus(path).exists) << path;
    sweepLeftovers(tmp / "no-such-folder");  // nothing to do, no harm
}

// An empty folder with a temporary name is removed, and a non-empty one is left with its contents
// and returned.
TEST(Backups, SweepingRemovesAnEmptyFolderOfATemporaryNameAndReturnsAFullOne) {
    TempFolder tmp;
    ASSERT_TRUE(createFolders(tmp / "apt.dat.varonel-tmp"));
    const std::string notes = tmp.write("apt.dat.varonel-part/notes.txt", "kept");
    // The returned list names only the full folder; the empty one is not in it.
    EXPECT_EQ(sweepLeftovers(tmp.path()), std::vector<std::string>{tmp / "apt.dat.varonel-part"});
    EXPECT_FALSE(exists(tmp / "apt.dat.varonel-tmp"));
    EXPECT_EQ(slurp(notes), "kept");
}

}  // namespace varonel
