// The platform services against real files and processes.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/platform.h"
#include "tests/support/fault_injector.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

// A copy of a small system program placed inside `folder`, so that a process
// runs "from inside" it.
std::string copyProgram(const TempFolder& tmp, const std::string& name) {
    std::string target = tmp / name;
    std::filesystem::copy_file(sleepProgram(), target);
    std::filesystem::permissions(target, std::filesystem::perms::owner_all);
    return target;
}

}  // namespace

TEST(FileStatus, reportsSizeAndTimeAndMissingFiles) {
    TempFolder tmp;
    std::string file = tmp.write("a.txt", "hello");
    FileStatus st = fileStatus(file);
    EXPECT_TRUE(st.exists);
    EXPECT_EQ(st.size, 5);
    EXPECT_GT(st.mtime, 1600000000);
    EXPECT_FALSE(fileStatus(tmp / "missing").exists);
}

TEST(FileStatus, aFileOverFourGigabytesKeepsItsTrueSize) {
    TempFolder tmp;
    std::string file = tmp.write("big.dat", "");
    const uintmax_t size = (uintmax_t(4) << 30) + 7;  // sparse: takes no real space
    std::filesystem::resize_file(file, size);
    EXPECT_EQ(fileStatus(file).size, static_cast<int64_t>(size));
}

TEST(ReplaceFileDurably, replacesTheTargetWithTheNewContent) {
    TempFolder tmp;
    std::string from = tmp.write("new", "new content");
    std::string to = tmp.write("old", "old content");
    ASSERT_TRUE(replaceFileDurably(from, to));
    EXPECT_EQ(slurp(to), "new content");
    EXPECT_FALSE(exists(from));
}

TEST(ReplaceFileDurably, aFailedRenameLeavesBothFilesAsTheyWere) {
    TempFolder tmp;
    std::string to = tmp.write("old", "old content");
    EXPECT_FALSE(replaceFileDurably(tmp / "no-such-file", to));
    EXPECT_EQ(slurp(to), "old content");
}

TEST(FlushToDisk, failsForAMissingFileAndWorksForAnExistingOne) {
    TempFolder tmp;
    EXPECT_FALSE(flushToDisk(tmp / "missing"));
    EXPECT_TRUE(flushToDisk(tmp.write("f", "x")));
}

TEST(HardLinks, aLinkSharesTheFileAndSurvivesItsReplacement) {
    TempFolder tmp;
    std::string original = tmp.write("apt.dat", "original");
    std::string link = tmp / "apt.dat.copy";
    ASSERT_TRUE(makeHardLink(original, link));
    EXPECT_TRUE(sameFileOnDisk(original, link));
    std::string fresh = tmp.write("apt.dat.tmp", "rewritten");
    ASSERT_TRUE(replaceFileDurably(fresh, original));
    EXPECT_EQ(slurp(link), "original");
    EXPECT_FALSE(sameFileOnDisk(original, link));
}

TEST(RemoveFile, aMissingFileIsNoError) {
    TempFolder tmp;
    EXPECT_TRUE(removeFile(tmp / "never-there"));
    std::string f = tmp.write("f", "x");
    EXPECT_TRUE(removeFile(f));
    EXPECT_FALSE(exists(f));
}

TEST(FaultSeam, theChosenOperationFailsAsTheSystemWouldReportIt) {
    TempFolder tmp;
    std::string f = tmp.write("f", "content");
    struct Case {
        FileOp op;
        std::function<bool()> call;
    } cases[] = {
        {FileOp::STAT, [&] { return fileStatus(f).exists; }},
        {FileOp::OPEN, [&] { std::string s; return readWholeFile(f, s); }},
        {FileOp::READ, [&] { std::string s; return readWholeFile(f, s); }},
        {FileOp::WRITE, [&] { return writeWholeFile(tmp / "w", "data"); }},
        {FileOp::FLUSH, [&] { return flushToDisk(f); }},
        {FileOp::RENAME, [&] { return replaceFileDurably(tmp.write("n", "n"), tmp / "m"); }},
        {FileOp::REMOVE, [&] { return removeFile(tmp.write("r", "r")); }},
        {FileOp::LINK, [&] { return makeHardLink(f, tmp / "l"); }},
    };
    for (auto& c : cases) {
        FaultInjector fault(1, {c.op});
        EXPECT_FALSE(c.call()) << fileOpName(c.op);
        EXPECT_TRUE(fault.fired()) << fileOpName(c.op);
    }
    EXPECT_EQ(slurp(f), "content");
}

TEST(StartProgram, reportsTheExitCodeOfAProgramItWaitedFor) {
    StartResult ok = startProgram(shellCommand("exit 0"), "", true, 10000);
    EXPECT_TRUE(ok.started);
    EXPECT_EQ(ok.exitCode, 0);
    StartResult three = startProgram(shellCommand("exit 3"), "", true, 10000);
    EXPECT_EQ(three.exitCode, 3);
}

TEST(StartProgram, runsInTheGivenWorkingFolder) {
    TempFolder tmp;
    StartResult r = startProgram(shellCommand("echo here>marker"), tmp.path(), true, 10000);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(slurp(tmp / "marker").rfind("here", 0), 0u);
}

TEST(StartProgram, aWaitThatRunsOutReportsTheProgramAsStillRunning) {
    StartResult r = startProgram({sleepProgram(), "1"}, "", true, 50);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, STILL_RUNNING_EXIT_CODE);
}

TEST(StartProgram, aMissingProgramIsNotStartedAndSaysWhy) {
    StartResult r = startProgram({"/no/such/program"}, "", true, 1000);
    EXPECT_FALSE(r.started);
    EXPECT_NE(r.errorCode, 0);
#ifdef _WIN32
    // File or path not found; the texts differ between Windows and Wine.
    EXPECT_TRUE(r.errorCode == 2 || r.errorCode == 3) << r.errorCode;
#else
    EXPECT_EQ(systemErrorText(r.errorCode), "error 2 - No such file or directory");
#endif
}

TEST(SystemErrorText, hasTheCodeAndTheMessageWithoutTrailingPunctuation) {
#ifdef _WIN32
    const std::string text = systemErrorText(5);  // access denied
    EXPECT_EQ(text.rfind("error 5 - ", 0), 0u) << text;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
#else
    EXPECT_EQ(systemErrorText(13), "error 13 - Permission denied");
#endif
    EXPECT_EQ(systemErrorText(999999), "error 999999");
}

TEST(ProcessRunningUnder, seesAChildStartedFromInsideTheFolder) {
    TempFolder tmp;
    std::string program = copyProgram(tmp, "X-Plane-x86_64");
    std::string prefix = tmp.path() + "/";
    for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_FALSE(processRunningUnder(prefix));

    StartResult r = startProgram({program, "1"}, "", true, NO_WAIT);
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(processRunningUnder(prefix));
    EXPECT_FALSE(processRunningUnder(prefix + "other/"));
    EXPECT_FALSE(processRunningUnder(""));
}
