#pragma once
// The operating-system operations the rest of the launcher shares. Only the
// platform_* files include OS headers; everything else goes through here.
//
// Every file operation also passes the fault seam (setFaultHook), so tests can
// make the N-th open, read, write, flush, rename, remove, link or stat fail
// exactly where the real system would report it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- File status -----------------------------------------------------------

struct FileStatus {
    bool exists = false;
    int64_t size = 0;   // bytes; 64-bit so files over 2 GiB compare correctly
    int64_t mtime = 0;  // whole seconds since 1970-01-01 UTC
    bool isFolder = false;
};

// A failed call counts as a missing file.
FileStatus fileStatus(const std::string& path);

// Open the existing file, flush its data to the disk, close it.
bool flushToDisk(const std::string& path);

// Rename from over to in one step, then make the rename itself durable.
// After true `to` holds the new contents; after false both are as before.
bool replaceFileDurably(const std::string& from, const std::string& to);

// Plain rename (replacing `to`), without the durability step.
bool renameFile(const std::string& from, const std::string& to);

// Deletes a file. True when the file is gone afterwards (a missing file is fine).
bool removeFile(const std::string& path);

// Makes `linkPath` a second name of `existing`. False where the file system
// has no hard links (FAT, exFAT) or the link cannot be made.
bool makeHardLink(const std::string& existing, const std::string& linkPath);

// True when both paths name the same file on disk (hard links of one file).
bool sameFileOnDisk(const std::string& a, const std::string& b);

// Creates the folder and its missing parents. True when it exists afterwards.
bool createFolders(const std::string& path);

// Removes a folder with everything in it; a missing folder is fine.
bool removeFolderTree(const std::string& path);

// Names (not paths) of the entries of a folder; empty when it cannot be read.
std::vector<std::string> listFolder(const std::string& path);

// Absolute path with links and dot segments resolved; empty when the path
// does not exist or cannot be resolved.
std::string resolvedPath(const std::string& path);

// ---- Open files ------------------------------------------------------------

struct FileHandle {
    intptr_t value = -1;
    bool isOpen() const { return value >= 0; }
};

bool openForRead(const std::string& path, FileHandle& out);
// Creates or truncates the file for writing.
bool createForWrite(const std::string& path, FileHandle& out);
// Bytes read, 0 at the end of the file, -1 on a read error.
int64_t readSome(FileHandle& file, char* buffer, size_t size);
// Writes every byte or fails.
bool writeAll(FileHandle& file, const char* data, size_t size);
// Flushes an open file's data to the disk.
bool syncFile(FileHandle& file);
// Closes the file; false when the close reported an error. Always releases it.
bool closeFile(FileHandle& file);

// Whole-file helpers built on the calls above.
bool readWholeFile(const std::string& path, std::string& out);
// Creates or truncates the file and writes the text (no temporary file).
bool writeWholeFile(const std::string& path, const std::string& text);

// ---- Fault seam (tests only) -----------------------------------------------

enum class FileOp { OPEN, READ, WRITE, FLUSH, RENAME, REMOVE, LINK, STAT, CLOSE };

const char* fileOpName(FileOp op);

// Asked before every file operation; returning true makes that operation fail
// as the system would. Production code never sets one.
using FaultHook = std::function<bool(FileOp op, const std::string& path)>;
void setFaultHook(FaultHook hook);

// ---- Processes ---------------------------------------------------------------

// True when a process other than this one runs an executable whose full path,
// lower-cased with "/" separators, is longer than the prefix and starts with it.
bool processRunningUnder(const std::string& lowerPrefix);

struct StartResult {
    bool started = false;
    int exitCode = 0;   // valid when waited; STILL_RUNNING_EXIT_CODE when the wait ran out
    int errorCode = 0;  // the system's error code when not started
};

// The exit code reported for a program still running when the wait ended.
constexpr int STILL_RUNNING_EXIT_CODE = 259;
// Wait value meaning "do not wait".
constexpr int NO_WAIT = -1;

// Starts program arguments[0] with the given arguments (no shell) in
// `workFolder` (empty: the current folder). With waitMs >= 0, waits at most
// that long for it to end.
StartResult startProgram(const std::vector<std::string>& arguments, const std::string& workFolder,
                         bool hidden, int waitMs);

// "error N - text" from the system's message for the code.
std::string systemErrorText(int code);

// ---- Places --------------------------------------------------------------------

// The per-user data root: LOCALAPPDATA when set, else the system's usual
// per-user data folder. Empty when none is known.
std::string userDataRoot();
// userDataRoot() + "/Varonel"; not created here.
std::string userDataFolder();
// Full path of the running program, forward slashes; computed once.
std::string ownExecutablePath();
// True when the process's standard error is a terminal (a line may then be
// redrawn in place).
bool standardErrorIsTerminal();
// The user's temporary folder, forward slashes, ending with "/".
std::string temporaryFolder();
// Where this platform keeps per-user runtime files such as locks.
std::string runtimeFolder();

// Where Steam is installed for this user; empty when it is not.
std::string steamFolder();

struct XPilotInstallRecord {
    std::string version;
    std::string installLocation;
};
// What the system records of an installed xPilot; empty fields when nothing.
XPilotInstallRecord xpilotInstallRecord();

// ---- Single instance -----------------------------------------------------------

// Takes a process-wide lock named `name`; false when another process holds it.
// The lock is kept until the process ends.
bool acquireSingleInstanceLock(const std::string& name);

// ---- Child programs with a readable output (tools and tests) -------------------

struct ChildProgram {
    int64_t id = -1;        // process id; -1 when none runs
    intptr_t output = -1;   // read end of the child's standard output
    std::string pending;    // output read past the last line handed out
};

// Starts arguments[0] (no shell) with its standard output piped to us; its
// standard error stays ours. False (and errorCode set) when it cannot start.
bool startProgramWithOutput(const std::vector<std::string>& arguments, ChildProgram& child,
                            int& errorCode);

// Reads the next output line (without its line feed), waiting at most
// timeoutMs. False at the end of the output or when the wait ran out.
bool readProgramLine(ChildProgram& child, std::string& line, int timeoutMs);

// Ends the child (asks first, forces after a grace period), waits for it and
// closes the pipe. Does nothing when no child runs.
void stopProgram(ChildProgram& child);

// Ends the child at once, with no chance to clean up (as a crash would), waits
// for it and closes the pipe. Does nothing when no child runs.
void killProgram(ChildProgram& child);
