// The platform services against real files and processes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "tests/support/child_program.h"
#include "tests/support/fault_injector.h"
#include "tests/support/folder_link.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// A copy of a small system program placed inside `folder`, so that a process
// runs "from inside" it.
std::string copyProgram(const TempFolder& tmp, const std::string& name) {
    // The copy takes the given name inside tmp; copy_file fails if that name already exists.
    std::string target = tmp / name;
    std::filesystem::copy_file(sleepProgram(), target);
    // owner_all gives the owner read, write and execute, so the copy can be started as a program.
    std::filesystem::permissions(target, std::filesystem::perms::owner_all);
    return target;
}

}  // namespace

TEST(FileStatus, ReportsSizeAndTimeAndMissingFiles) {
    TempFolder tmp;
    std::string file = tmp.write("a.txt", "hello");
    FileStatus st = fileStatus(file);
    EXPECT_TRUE(st.exists);
    EXPECT_EQ(st.size, 5);
    // The modification time is compared as a count of seconds, so a zero or missing time fails.
    EXPECT_GT(st.mtime, 1600000000);
    EXPECT_FALSE(fileStatus(tmp / "missing").exists);
}

TEST(FileStatus, AFileOverFourGigabytesKeepsItsTrueSize) {
    TempFolder tmp;
    std::string file = tmp.write("big.dat", "");
    // 4 << 30 is 4294967296, plus 7 gives 4294967303. A 32-bit size would wrap this to 7, so only
    // a 64-bit size passes.
    const uintmax_t size = (uintmax_t(4) << 30) + 7;  // sparse: takes no real space
    std::filesystem::resize_file(file, size);
    EXPECT_EQ(fileStatus(file).size, static_cast<int64_t>(size));
}

TEST(ReplaceFileDurably, ReplacesTheTargetWithTheNewContent) {
    TempFolder tmp;
    std::string from = tmp.write("new", "new content");
    std::string to = tmp.write("old", "old content");
    // The new file takes the old one's name, and the source name is gone afterwards.
    ASSERT_TRUE(replaceFileDurably(from, to));
    EXPECT_EQ(slurp(to), "new content");
    EXPECT_FALSE(exists(from));
}

TEST(ReplaceFileDurably, AFailedRenameLeavesBothFilesAsTheyWere) {
    TempFolder tmp;
    std::string to = tmp.write("old", "old content");
    // A missing source makes the call fail, and the target keeps its old content.
    EXPECT_FALSE(replaceFileDurably(tmp / "no-such-file", to));
    EXPECT_EQ(slurp(to), "old content");
}

TEST(FlushToDisk, FailsForAMissingFileAndWorksForAnExistingOne) {
    TempFolder tmp;
    // A missing file cannot be opened to flush, so the call fails.
    EXPECT_FALSE(flushToDisk(tmp / "missing"));
    EXPECT_TRUE(flushToDisk(tmp.write("f", "x")));
}

TEST(HardLinks, ALinkSharesTheFileAndSurvivesItsReplacement) {
    TempFolder tmp;
    std::string original = tmp.write("apt.dat", "original");
    std::string link = tmp / "apt.dat.copy";
    // A hard link is a second name for the same file on disk.
    ASSERT_TRUE(makeHardLink(original, link));
    EXPECT_TRUE(sameFileOnDisk(original, link));
    std::string fresh = tmp.write("apt.dat.tmp", "rewritten");
    // The replacement puts a different file under the original name, so the link keeps the old
    // content and the two names no longer share a file.
    ASSERT_TRUE(replaceFileDurably(fresh, original));
    EXPECT_EQ(slurp(link), "original");
    EXPECT_FALSE(sameFileOnDisk(original, link));
}

TEST(RemoveFile, AMissingFileIsNoError) {
    TempFolder tmp;
    // Removing a name that is already gone counts as success.
    EXPECT_TRUE(removeFile(tmp / "never-there"));
    std::string f = tmp.write("f", "x");
    EXPECT_TRUE(removeFile(f));
    EXPECT_FALSE(exists(f));
}

// The system reads a path only up to its first NUL: "P\0.varonel-orig" would
// be P itself, and a delete of that backup would delete P.
TEST(PathsWithANulByte, AreRefusedBeforeTheSystemSeesTheFileTheyWouldName) {
    TempFolder tmp;
    const std::string victim = tmp.write("victim.txt", "precious");
    const std::string folder = tmp / "folder";
    const std::string kept = tmp.write("folder/kept.txt", "kept");
    const std::string nul(1, '\0');
    // With the NUL, the system would read this as the victim's own path, and removing this
    // "backup" would remove the victim.
    const std::string asVictim = victim + nul + ".varonel-orig";
    // The system would read this as the existing folder, whose kept.txt must survive every call.
    const std::string asFolder = folder + nul + "/x";
    const std::string other = tmp.write("other.txt", "other");
    struct Case {
        const char* call;
        std::function<bool()> acts;  // true: the call went through
    } cases[] = {
        {"fileStatus", [&] { return fileStatus(asVictim).exists; }},
        {"removeFile", [&] { return removeFile(asVictim); }},
        {"renameFile onto", [&] { return renameFile(other, asVictim); }},
        {"renameFile from", [&] { return renameFile(asVictim, tmp / "moved"); }},
        {"replaceFileDurably", [&] { return replaceFileDurably(other, asVictim); }},
        {"makeHardLink from", [&] { return makeHardLink(asVictim, tmp / "link"); }},
        {"makeHardLink onto", [&] { return makeHardLink(other, asVictim); }},
        {"sameFileOnDisk", [&] { return sameFileOnDisk(victim, asVictim); }},
        {"flushToDisk", [&] { return flushToDisk(asVictim); }},
        {"openForRead", [&] { FileHandle f; return openForRead(asVictim, f) && closeFile(f); }},
        {"createForWrite", [&] { FileHandle f; return createForWrite(victim + nul, f) && closeFile(f); }},
        {"writeWholeFile", [&] { return writeWholeFile(victim + nul, "overwritten"); }},
        {"resolvedPath", [&] { return !resolvedPath(asVictim).empty(); }},
        {"createFolders", [&] { return createFolders(asFolder); }},
        {"listFolder", [&] { return !listFolder(folder + nul + "x").empty(); }},
        {"removeFolderTree", [&] { return removeFolderTree(folder + nul + "x"); }},
        {"removeEmptyFolder", [&] { return removeEmptyFolder(folder + nul + "x"); }},
        {"flushFolder", [&] { return flushFolder(folder + nul + "x"); }},
        {"startProgram", [&] { return startProgram({sleepProgram() + nul + "x", "0"}, "", true, 10000).started; }},
        {"acquireFolderLock",
         [&] {
             FolderLock lock;
             const bool held = acquireFolderLock(victim + nul, lock);
             releaseFolderLock(lock);
             return held;
         }},
    };
    // Every call must refuse the path and leave all three files as they were.
    for (const Case& c : cases) {
        EXPECT_FALSE(c.acts()) << c.call;
        EXPECT_EQ(slurp(victim), "precious") << c.call;
        EXPECT_EQ(slurp(kept), "kept") << c.call;
        EXPECT_EQ(slurp(other), "other") << c.call;
    }
    // A refusal records INVALID_PATH as the last file error, so callers can tell it apart from a
    // system error.
    EXPECT_FALSE(removeFile(asVictim));
    EXPECT_EQ(lastFileError(), INVALID_PATH);
}

// The trash is such a folder: a link in its place would aim the emptying at
// whatever folder it points to.
TEST(HeldFolder, AFolderMadeForUsTakesLinksAndGivesTheirFilesBack) {
    TempFolder tmp;
    const std::string trash = tmp / "trash";
    HeldFolder held;
    // With creation off, a missing folder is reported MISSING and is not made; with it on, the
    // folder is made and held.
    EXPECT_EQ(holdOwnFolder(trash, false, held), HoldOutcome::MISSING);
    ASSERT_EQ(holdOwnFolder(trash, true, held), HoldOutcome::HELD);
    const std::string cut = tmp.write("apt.dat", "the cut");
    // The link gives the cut file a second name inside the held folder; the file itself stays
    // where it is.
    ASSERT_TRUE(linkIntoHeldFolder(cut, held, "1.apt.dat"));
    EXPECT_EQ(listHeldFolder(held), std::vector<std::string>{"1.apt.dat"});
    EXPECT_TRUE(heldEntryStatus(held, "1.apt.dat").isRegular);
    EXPECT_FALSE(heldEntryStatus(held, "2.apt.dat").exists);
    FileHandle file;
    ASSERT_TRUE(openHeldEntryForRead(held, "1.apt.dat", file));
    // 7 is the length of "the cut", taken when the entry was opened.
    EXPECT_EQ(file.sizeWhenOpened, 7);
    closeFile(file);
    // An entry name with a separator or ".." is refused, so no link is made outside the folder.
    EXPECT_FALSE(linkIntoHeldFolder(cut, held, "../escaped")) << "an entry name is one name";
    EXPECT_FALSE(exists(tmp / "escaped"));
    // The entry leaves the held folder under a new name with its content intact.
    ASSERT_TRUE(moveHeldEntryDurably(held, "1.apt.dat", tmp / "back.dat"));
    EXPECT_EQ(slurp(tmp / "back.dat"), "the cut");
    ASSERT_TRUE(linkIntoHeldFolder(cut, held, "3.apt.dat"));
    EXPECT_TRUE(removeHeldEntry(held, "3.apt.dat"));
    // Removing an entry that is already gone also succeeds.
    EXPECT_TRUE(removeHeldEntry(held, "3.apt.dat")) << "a missing entry is fine";
    EXPECT_TRUE(listHeldFolder(held).empty());
    // Removing the entries only dropped their names; the original cut file is untouched.
    EXPECT_EQ(slurp(cut), "the cut");
    releaseHeldFolder(held);

    tmp.write("a-file", "not a folder");
    // A plain file in the folder's place is refused with NOT_A_FOLDER, and nothing is held.
    EXPECT_EQ(holdOwnFolder(tmp / "a-file", true, held), HoldOutcome::NOT_A_FOLDER);
    EXPECT_FALSE(held.isOpen());
}

TEST(HeldFolder, ALinkInPlaceOfTheFolderIsRefusedAndWhatItPointsToIsLeftAlone) {
    TempFolder tmp;
    const std::string precious = tmp.write("elsewhere/precious.txt", "precious");
    // Systems that make no folder links skip this test.
    if (!makeFolderLink(tmp / "elsewhere", tmp / "trash")) GTEST_SKIP() << "this system makes no folder links";
    HeldFolder held;
    // A link in the folder's place is refused as LINK, and held stays closed.
    EXPECT_EQ(holdOwnFolder(tmp / "trash", true, held), HoldOutcome::LINK);
    EXPECT_FALSE(held.isOpen());
    // With nothing held, removal fails and listing is empty, so nothing in elsewhere is touched.
    EXPECT_FALSE(removeHeldEntry(held, "precious.txt"));
    EXPECT_TRUE(listHeldFolder(held).empty());
    EXPECT_EQ(slurp(precious), "precious");
}

TEST(HeldFolder, ItsEntriesStayItsOwnWhenALinkTakesItsPlaceLater) {
    TempFolder tmp;
    HeldFolder held;
    ASSERT_EQ(holdOwnFolder(tmp / "trash", true, held), HoldOutcome::HELD);
    ASSERT_TRUE(linkIntoHeldFolder(tmp.write("ours.txt", "ours"), held, "entry.txt"));
    const std::string precious = tmp.write("elsewhere/entry.txt", "precious");
#ifdef _WIN32
    // Held without delete sharing, it cannot be moved aside at all.
    EXPECT_FALSE(renameFile(tmp / "trash", tmp / "moved"));
    // On Windows the held folder cannot be renamed, so the entry is removed from trash itself.
    EXPECT_TRUE(removeHeldEntry(held, "entry.txt"));
    EXPECT_FALSE(exists(tmp / "trash/entry.txt"));
#else
    // On POSIX the held folder is moved aside and a link to elsewhere takes its name.
    ASSERT_TRUE(renameFile(tmp / "trash", tmp / "moved"));
    std::filesystem::create_directory_symlink(tmp / "elsewhere", tmp / "trash");
    // The removal goes through the held folder, so it deletes moved/entry.txt and leaves
    // elsewhere/entry.txt alone.
    EXPECT_TRUE(removeHeldEntry(held, "entry.txt"));
    EXPECT_FALSE(exists(tmp / "moved/entry.txt"));
#endif
    EXPECT_EQ(slurp(precious), "precious");
    releaseHeldFolder(held);
}

TEST(FaultSeam, TheChosenOperationFailsAsTheSystemWouldReportIt) {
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
        {FileOp::CLOSE, [&] { return writeWholeFile(tmp / "c", "data"); }},
        {FileOp::CREATE_FOLDER, [&] { return createFolders(tmp / "new/deeper"); }},
        {FileOp::REMOVE_FOLDER, [&] { createFolders(tmp / "gone"); return removeFolderTree(tmp / "gone"); }},
        {FileOp::LIST_FOLDER, [&] { return !listFolder(tmp.path()).empty(); }},
        {FileOp::FLUSH_FOLDER, [&] { return flushFolder(tmp.path()); }},
        {FileOp::WRITE_BACK,
         [&] {
             FileHandle file;
             bool ok = createForWrite(tmp / "b", file) && writeAll(file, "data", 4) && startWriteBack(file, 0, 4);
             closeFile(file);
             return ok;
         }},
    };
    for (auto& c : cases) {
        // With 1, the first matching operation fails. Each call must fail, the fault must show as
        // fired, and the failure must name its path.
        FaultInjector fault(1, {c.op});
        EXPECT_FALSE(c.call()) << fileOpName(c.op);
        EXPECT_TRUE(fault.fired()) << fileOpName(c.op);
        EXPECT_FALSE(fault.hitPath.empty()) << fileOpName(c.op) << " must name its file or folder";
    }
    // None of the failing calls changed the existing file.
    EXPECT_EQ(slurp(f), "content");
}

TEST(FaultSeam, OperationsOnAnOpenFileNameThatFile) {
    TempFolder tmp;
    const std::string path = tmp / "named";
    for (FileOp op : {FileOp::WRITE, FileOp::FLUSH, FileOp::CLOSE, FileOp::READ}) {
        // Each step on an open handle must report the path the handle was opened with.
        FaultInjector fault(1, {op});
        FileHandle file;
        if (op == FileOp::READ) {
            ASSERT_TRUE(openForRead(tmp.write("named", "x"), file));
            char c;
            // The read's result is ignored; the fault only has to fire on it.
            readSome(file, &c, 1);
        } else {
            ASSERT_TRUE(createForWrite(path, file));
            writeAll(file, "x", 1);
            // syncFile is the FLUSH step here. CLOSE fires in closeFile below.
            syncFile(file);
        }
        closeFile(file);
        EXPECT_EQ(fault.hitPath, path) << fileOpName(op);
    }
}

TEST(FaultSeam, TheFailingOperationReportsTheChosenError) {
    TempFolder tmp;
    struct Case {
        FaultError error;
        const char* text;
    } cases[] = {
        {FaultError::NO_SPACE, "error 28 - No space left on device"},
        {FaultError::ACCESS_DENIED, "error 13 - Permission denied"},
        {FaultError::CROSS_DEVICE, "error 18 - Invalid cross-device link"},
        {FaultError::IO, "error 5 - Input/output error"},
    };
    for (const Case& c : cases) {
        // These are the usual POSIX error numbers: 28, 13, 18 and 5. Each text has the form "error
        // N - message".
        FaultInjector fault(1, {FileOp::WRITE}, c.error);
        FileHandle file;
        ASSERT_TRUE(createForWrite(tmp / "w", file));
        // The faulted write fails and leaves the chosen code as the last file error.
        EXPECT_FALSE(writeAll(file, "data", 4));
#ifdef _WIN32
        // Wine's texts are not Windows'; the code is what callers pass on.
        EXPECT_EQ(lastFileError(), systemCodeOf(c.error)) << c.text;
#else
        EXPECT_EQ(systemErrorText(lastFileError()), c.text);
#endif
        closeFile(file);
    }
}

TEST(OpenForRead, RefusesAPipeAtOnceInsteadOfWaitingForAWriter) {
#ifdef _WIN32
    GTEST_SKIP() << "mkfifo makes a POSIX pipe; the Windows device case is OpenForReadWin32";
#endif
    TempFolder tmp;
    const std::string pipe = tmp / "apt.dat";
    // mkfifo makes a named pipe. Opening a pipe to read normally waits for a writer, so
    // openForRead must refuse it at once with NOT_A_REGULAR_FILE.
    ASSERT_EQ(startProgram({"/usr/bin/mkfifo", pipe}, "", true, 10000).exitCode, 0);
    FileHandle file;
    EXPECT_FALSE(openForRead(pipe, file));
    EXPECT_EQ(lastFileError(), NOT_A_REGULAR_FILE);
    std::string text;
    EXPECT_FALSE(readWholeFile(pipe, text));
    // A folder is refused too.
    EXPECT_FALSE(openForRead(tmp.path(), file)) << "a folder is no file either";
    // fileStatus still sees that the pipe exists but marks it as not regular.
    FileStatus status = fileStatus(pipe);
    EXPECT_TRUE(status.exists);
    EXPECT_FALSE(status.isRegular);
    EXPECT_TRUE(fileStatus(tmp.write("plain", "x")).isRegular);
}

TEST(CreateNewForWrite, NeverOpensAnExistingName) {
    TempFolder tmp;
    const std::string existing = tmp.write("taken", "precious");
    FileHandle file;
    // An existing name is refused, and its content stays unchanged.
    EXPECT_FALSE(createNewForWrite(existing, file));
    EXPECT_EQ(slurp(existing), "precious");
    ASSERT_TRUE(createNewForWrite(tmp / "fresh", file));
    EXPECT_TRUE(closeFile(file));
}

TEST(StartProgram, ReportsTheExitCodeOfAProgramItWaitedFor) {
    StartResult ok = startProgram(shellCommand("exit 0"), "", true, 10000);
    EXPECT_TRUE(ok.started);
    EXPECT_EQ(ok.exitCode, 0);
    StartResult three = startProgram(shellCommand("exit 3"), "", true, 10000);
    EXPECT_EQ(three.exitCode, 3);
}

TEST(StartProgram, RunsInTheGivenWorkingFolder) {
    TempFolder tmp;
    // The marker is made in tmp because tmp is the working folder. The starts-with check allows
    // any line ending.
    StartResult r = startProgram(shellCommand("echo here>marker"), tmp.path(), true, 10000);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(slurp(tmp / "marker").rfind("here", 0), 0u);
}

TEST(StartProgram, AWaitThatRunsOutReportsTheProgramAsStillRunning) {
    // A 50 ms wait on a one-second sleep runs out, so the program counts as started and reports
    // STILL_RUNNING_EXIT_CODE.
    StartResult r = startProgram({sleepProgram(), "1"}, "", true, 50);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, STILL_RUNNING_EXIT_CODE);
}

TEST(StartProgram, TheProgramRunsInItsOwnSessionWithItsStandardHandlesOnDevNull) {
#ifdef _WIN32
    GTEST_SKIP() << "sessions and /proc are POSIX; Windows children get a process group of their own";
#endif
    TempFolder tmp;
    const std::string report = tmp / "report";
    // Field 6 of /proc/<pid>/stat is the session id; the shell's own handles
    // are those it was started with.
    StartResult r = startProgram({"/bin/sh", "-c",
                                  "echo to-our-terminal; echo to-our-terminal >&2; "
                                  "s=$(cut -d' ' -f6 /proc/$$/stat); "
                                  "f=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); "
                                  "printf '%s\\n%s\\n%s\\n' \"$s\" $$ \"$f\" > \"$0\"",
                                  report},
                                 "", true, 10000);
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exitCode, 0);
    std::string ownStat;
    ASSERT_TRUE(readWholeFile("/proc/self/stat", ownStat));
    // The fields after the command name (which may hold spaces): state is 3, session 6.
    std::string afterName = ownStat.substr(ownStat.rfind(')') + 2);
    std::vector<std::string> fields;
    // The split handles the last field, which has no space after it: npos moves at to the end.
    for (size_t at = 0; at < afterName.size();) {
        size_t space = afterName.find(' ', at);
        fields.push_back(afterName.substr(at, space - at));
        at = space == std::string::npos ? afterName.size() : space + 1;
    }
    // At least four fields are needed to read the session at index 3.
    ASSERT_GT(fields.size(), 3u);
    const std::string ownSession = fields[3];

    std::string text = slurp(report);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    ASSERT_EQ(lines.size(), 5u) << text;
    EXPECT_NE(lines[0], ownSession) << "the program must not share our session (and our Ctrl-C)";
    // A session leader's session id equals its own pid.
    EXPECT_EQ(lines[0], lines[1]) << "the program leads a session of its own";
    EXPECT_EQ(lines[2], "/dev/null");
    EXPECT_EQ(lines[3], "/dev/null");
    EXPECT_EQ(lines[4], "/dev/null");
}

// A library may leave a descriptor inheritable (a kept-alive connection);
// a simulator started from us would hold it for a whole flight.
TEST(StartProgram, TheProgramHoldsNoneOfOurHandlesNotEvenAnInheritableOne) {
    // The pipe's write end can be inherited. pipeEndsWithin sees the pipe end only once no process
    // holds that end, and the child sleeps for 20 seconds.
    InheritablePipe pipe;
    ASSERT_TRUE(openInheritablePipe(pipe));
    // With NO_WAIT the call returns as soon as the program has started.
    StartResult r = startProgram({sleepProgram(), "20"}, "", true, NO_WAIT);
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(pipeEndsWithin(pipe, 5000)) << "the program holds the write end of our pipe";
}

TEST(StartProgram, AMissingProgramIsNotStartedAndSaysWhy) {
    // A missing program is reported as not started, with the system's error code.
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

TEST(AnsweringProgram, ItsAnswerArrivesWholeAndAnEndedProgramIsReaped) {
    AnsweringProgram program;
    int error = 0;
#ifdef _WIN32
    // cmd's echo ends its line the Windows way.
    const char* script = "echo /home/pilot/X-Plane 12& echo oops 1>&2";
    const std::string answer = "/home/pilot/X-Plane 12\r\n";
#else
    const char* script = "echo /home/pilot/X-Plane 12; echo oops >&2";
    const std::string answer = "/home/pilot/X-Plane 12\n";
#endif
    ASSERT_TRUE(startAnsweringProgram(shellCommand(script), program, error));
    // Only standard output forms the answer; "oops" on standard error is not in it.
    EXPECT_EQ(readProgramAnswer(program, 1 << 16), answer);
    // After the answer is read, id and output are -1: the process has been reaped and its pipe
    // closed.
    EXPECT_EQ(program.id, -1);
    EXPECT_EQ(program.output, -1);

    ASSERT_TRUE(startAnsweringProgram({sleepProgram(), "30"}, program, error));
    // A program asked to end before it answers gives an empty answer.
    askProgramToEnd(program.id);
    EXPECT_EQ(readProgramAnswer(program, 1 << 16), "");
    // A missing program fails to start and sets error.
    EXPECT_FALSE(startAnsweringProgram({"/no/such/dialog"}, program, error));
    EXPECT_NE(error, 0);
}

TEST(SystemErrorText, HasTheCodeAndTheMessageWithoutTrailingPunctuation) {
#ifdef _WIN32
    // Windows code 5 gives text that starts with "error 5 - " and has no line breaks or final
    // period.
    const std::string text = systemErrorText(5);  // access denied
    EXPECT_EQ(text.rfind("error 5 - ", 0), 0u) << text;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
    // A text made for a file name to be put in ("Bad EXE format for %1") says "the file" instead.
    const std::string badProgram = systemErrorText(193);
    EXPECT_EQ(badProgram.find('%'), std::string::npos) << badProgram;
    EXPECT_NE(badProgram.find("the file"), std::string::npos) << badProgram;
#else
    EXPECT_EQ(systemErrorText(13), "error 13 - Permission denied");
#endif
    // A code with no system text gives only "error" and the number.
    EXPECT_EQ(systemErrorText(999999), "error 999999");
}

TEST(ProcessRunningUnder, SeesAChildStartedFromInsideTheFolder) {
    TempFolder tmp;
    // The simulator-named copy lives inside tmp, so a process started from it runs from under that
    // folder.
    std::string program = copyProgram(tmp, "X-Plane-x86_64");
    std::string prefix = tmp.path() + "/";
    // The prefix is given in lower case and must still match the child's path.
    for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_FALSE(processRunningUnder(prefix));

    // The program sleeps for one second and NO_WAIT returns at once, so it is still running when
    // checked.
    StartResult r = startProgram({program, "1"}, "", true, NO_WAIT);
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(processRunningUnder(prefix));
    // A sibling folder does not match, and an empty prefix matches nothing.
    EXPECT_FALSE(processRunningUnder(prefix + "other/"));
    EXPECT_FALSE(processRunningUnder(""));
}

}  // namespace varonel
