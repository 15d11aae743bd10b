// Browse: which desktop dialog runs, and the typed folder where none exists.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/platform.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "ui/folder_dialog.h"

namespace varonel {

TEST(FolderDialog, ZenityComesFirstThenKdialogThenNone) {
    TempFolder bin;
    const std::string zenityFolder = bin / "a", kdialogFolder = bin / "b", empty = bin / "c";
    bin.write("a/zenity", "#!/bin/sh\n");
    bin.write("b/kdialog", "#!/bin/sh\n");
    createFolders(empty);

    std::vector<std::string> both = folderDialogCommand(kdialogFolder + ":" + zenityFolder);
    ASSERT_FALSE(both.empty());
    EXPECT_EQ(both[0], zenityFolder + "/zenity");
    EXPECT_EQ(both, std::vector<std::string>(
                        {zenityFolder + "/zenity", "--file-selection", "--directory", "--title=Where is X-Plane 12?"}));

    std::vector<std::string> kde = folderDialogCommand(empty + "::" + kdialogFolder);
    ASSERT_FALSE(kde.empty());
    EXPECT_EQ(kde[0], kdialogFolder + "/kdialog");
    EXPECT_EQ(kde[1], "--getexistingdirectory");

    // Either opens at the X-Plane folder known, not at the picker's "Recent".
    EXPECT_EQ(folderDialogCommand(zenityFolder, "/home/pilot/X-Plane 12/").back(),
              "--filename=/home/pilot/X-Plane 12/");
    EXPECT_EQ(folderDialogCommand(kdialogFolder, "/home/pilot/X-Plane 12/")[2], "/home/pilot/X-Plane 12/");
    EXPECT_EQ(folderDialogStart("/sim/X-Plane 12/"), "/sim/X-Plane 12/");

    EXPECT_TRUE(folderDialogCommand(empty).empty());
    EXPECT_TRUE(folderDialogCommand("").empty());
    // A folder named like the program is not the program.
    createFolders(bin / "d/zenity");
    EXPECT_TRUE(folderDialogCommand(bin / "d").empty());
}

TEST(FolderDialog, TheChosenFolderArrivesWithoutTheFrameLoopWaiting) {
    TempFolder bin;
    // A stand-in dialog that answers after a moment.
    bin.write("zenity", "#!/bin/sh\nsleep 0.3\necho '/home/pilot/X-Plane 12'\n");
    startProgram({"/bin/chmod", "+x", bin / "zenity"}, "", true, 5000);
    {
        ScopedEnv env;
        env.set("PATH", bin.path() + ":/usr/bin:/bin");
        ASSERT_TRUE(openFolderDialog());
    }

    EXPECT_TRUE(folderDialogOpen());
    std::string folder;
    EXPECT_FALSE(takeChosenFolder(folder));  // asked at once: no answer yet, and no wait
    for (int i = 0; i < 500 && folderDialogOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(folderDialogOpen());
    ASSERT_TRUE(takeChosenFolder(folder));
    EXPECT_EQ(folder, "/home/pilot/X-Plane 12");
    EXPECT_FALSE(takeChosenFolder(folder));  // handed out once
}

}  // namespace varonel
