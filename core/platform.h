#pragma once
// The operating-system operations the rest of the launcher shares. Only the
// platform_* files include OS headers; everything else goes through here.
//
// Every function here that takes a path refuses one holding a NUL byte
// (INVALID_PATH) before the system sees it: the system would read it only up
// to the NUL, which names another file.
//
// Every file and folder operation also passes the fault seam (setFaultHook),
// so tests can make the N-th open, read, write, flush, rename, remove, link,
// stat, close or folder operation fail with a chosen error, exactly where the
// real system would report it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varonel {

// ---- File status -----------------------------------------------------------

struct FileStatus {
    bool exists = false;
    int64_t size = 0;   // bytes; 64-bit so files over 2 GiB compare correctly
    int64_t mtime = 0;  // whole seconds since 1970-01-01 UTC
    bool isFolder = false;
    bool isRegular = false;  // a plain file (not a folder, pipe, device or socket)
};

// A failed call counts as a missing file.
FileStatus fileStatus(const std::string& path);

// Open the existing file, flush its data to the disk, close it.
bool flushToDisk(const std::string& path);

// Rename from over to in one step, then make the rename itself durable (the
// folder of `to` is flushed, FileOp::FLUSH_FOLDER). After true `to` holds the
// new contents; after false both are as before.
bool replaceFileDurably(const std::string& from, const std::string& to);

// Flushes a folder's entries (a rename or link just made in it) to the disk.
// True where the system has nothing to flush.
bool flushFolder(const std::string& folder);

// Plain rename (replacing `to`), without the durability step.
bool renameFile(const std::string& from, const std::string& to);

// Deletes a file. True when the file is gone afterwards (a missing file is fine).
bool removeFile(const std::string& path);

// Makes `linkPath` a second name of `existing`. False where the file system
// has no hard links (FAT, exFAT) or the link cannot be made. A durable link
// is flushed to disk with its folder; a link a crash may lose (the restore's
// trash) need not wait for that.
bool makeHardLink(const std::string& existing, const std::string& linkPath, bool durable = true);

// True when both paths name the same file on disk (hard links of one file).
bool sameFileOnDisk(const std::string& a, const std::string& b);

// Creates the folder and its missing parents. True when it exists afterwards.
bool createFolders(const std::string& path);

// Removes a folder with everything in it; a missing folder is fine.
bool removeFolderTree(const std::string& path);
// Removes a folder only when it is empty (FileOp::REMOVE_FOLDER).
bool removeEmptyFolder(const std::string& path);

// Names (not paths) of the entries of a folder; empty when it cannot be read.
std::vector<std::string> listFolder(const std::string& path);

// Absolute path with links and dot segments resolved; empty when the path
// does not exist or cannot be resolved.
std::string resolvedPath(const std::string& path);

// ---- Open files ------------------------------------------------------------

// An open file. `path` is the name it was opened under: the fault seam and
// error messages name the file of every read, write, flush and close.
struct FileHandle {
    intptr_t value = -1;
    std::string path;
    int64_t sizeWhenOpened = 0;  // set by openForRead: a hint for sizing buffers, the file may change
    bool isOpen() const { return value >= 0; }
};

// Opens a regular file for reading. Anything else (a folder, a pipe, a
// device) is refused without blocking, with the error NOT_A_REGULAR_FILE, so
// a pipe put in place of a file can never hang the reader.
bool openForRead(const std::string& path, FileHandle& out);
// Creates or truncates the file for writing.
bool createForWrite(const std::string& path, FileHandle& out);
// Creates a new file for writing; fails (with the system's "file exists"
// error) when anything of that name is already there, so a leftover, a link
// or a pipe of that name is never written through.
bool createNewForWrite(const std::string& path, FileHandle& out);
// Bytes read, 0 at the end of the file, -1 on a read error.
int64_t readSome(FileHandle& file, char* buffer, size_t size);
// Writes every byte or fails.
bool writeAll(FileHandle& file, const char* data, size_t size);
// Flushes an open file's data to the disk.
bool syncFile(FileHandle& file);
// Starts writing `size` bytes from `offset` of an open file to the disk and
// returns without waiting (FileOp::WRITE_BACK), so that the flush at the end
// of a long write finds little left to do. Only a head start: durability still
// comes from syncFile. True where the system has no such call.
bool startWriteBack(FileHandle& file, int64_t offset, int64_t size);
// Whether syncFile may run on one thread while another goes on writing to the
// same open file. Windows serialises the operations of a handle, so there the
// writes would wait for the flush; the flush at the end does it all.
extern const bool SYNC_BESIDE_WRITES;
// Closes the file; false when the close reported an error. Always releases it.
bool closeFile(FileHandle& file);

// Asks the allocator to keep the memory a streaming pass frees (block
// buffers of a few MB) for the next block rather than hand it back to the
// system, which makes the next block fault every page in afresh; and to
// serve every thread from one heap backed by huge pages where the system
// offers them, so first touches are few. Call once at start, before any
// thread begins. Nothing where the allocator has no such setting.
void keepFreedMemoryForReuse();

// Whole-file helpers built on the calls above.
bool readWholeFile(const std::string& path, std::string& out);
// Creates or truncates the file and writes the text (no temporary file).
bool writeWholeFile(const std::string& path, const std::string& text);

// The system's error code of the last file or folder operation of this
// thread that failed (errno / GetLastError); feed it to systemErrorText.
// Read it right after the failing call: later calls may change it.
int lastFileError();

// The error openForRead reports for a path that is not a regular file.
extern const int NOT_A_REGULAR_FILE;
// The error every operation reports for a path (or name) holding a NUL byte.
extern const int INVALID_PATH;

// ---- A folder held open ------------------------------------------------------

// A folder the launcher keeps for itself (the trash) is worked on only while
// it is a real folder of this user's: not a symbolic link, a junction or any
// other reparse point, which would aim every removal at the folder it points
// to. It is held open, and its entries are reached by name through that
// handle, so a link put in its place afterwards changes nothing. An entry
// name is one name, never a path.
struct HeldFolder {
    intptr_t value = -1;
    std::string path;  // as opened: the fault seam and messages name it
    bool isOpen() const { return value >= 0; }
};

enum class HoldOutcome { HELD, MISSING, LINK, NOT_A_FOLDER, NOT_OURS, FAILED };

// Opens `path` for work on its entries. When it is missing and `create` is
// set, it is made first (private to this user). Anything but a real folder
// owned by this user is refused and left exactly as it is. On Windows the
// owner is not asked; a reparse point is refused, and so is a folder the
// system reached through a link (Wine shows a POSIX link as a plain folder).
HoldOutcome holdOwnFolder(const std::string& path, bool create, HeldFolder& out);
// Closes a held folder; nothing happens for one not held.
void releaseHeldFolder(HeldFolder& folder);
// Names of its entries; empty when it cannot be read.
std::vector<std::string> listHeldFolder(const HeldFolder& folder);
// The entry's status without following a link: a link is neither regular
// nor a folder.
FileStatus heldEntryStatus(const HeldFolder& folder, const std::string& name);
// Gives the existing file a second name in the folder. Not flushed: the
// trash's links need not outlive a crash.
bool linkIntoHeldFolder(const std::string& existing, const HeldFolder& folder, const std::string& name);
// Removes a file entry (a link itself, never what it points to); a missing
// one is fine.
bool removeHeldEntry(const HeldFolder& folder, const std::string& name);
// Opens a regular file entry for reading; a link is refused.
bool openHeldEntryForRead(const HeldFolder& folder, const std::string& name, FileHandle& out);
// Flushes a regular file entry to disk and renames it over `to`, as
// replaceFileDurably does; a link is refused and stays where it is.
bool moveHeldEntryDurably(const HeldFolder& folder, const std::string& name, const std::string& to);

// ---- Fault seam (tests only) -----------------------------------------------

// Folder operations: CREATE_FOLDER (createFolders, per folder made),
// REMOVE_FOLDER (removeFolderTree, per folder removed), LIST_FOLDER
// (listFolder), FLUSH_FOLDER (flushFolder and the flush after a durable
// rename or a link). The path passed is the folder's.
enum class FileOp {
    OPEN, READ, WRITE, FLUSH, RENAME, REMOVE, LINK, STAT, CLOSE,
    CREATE_FOLDER, REMOVE_FOLDER, LIST_FOLDER, FLUSH_FOLDER, WRITE_BACK
};

const char* fileOpName(FileOp op);

// The error an injected fault reports, mapped to the system's own code
// (IO: EIO / ERROR_IO_DEVICE, NO_SPACE: ENOSPC / ERROR_DISK_FULL,
// ACCESS_DENIED: EACCES / ERROR_ACCESS_DENIED, CROSS_DEVICE: EXDEV /
// ERROR_NOT_SAME_DEVICE).
enum class FaultError { IO, NO_SPACE, ACCESS_DENIED, CROSS_DEVICE };

// The system's code for the fault error.
int systemCodeOf(FaultError error);

// Asked before every file and folder operation with the path it concerns;
// returning true makes that operation fail as the system would, reporting
// `error` (lastFileError). Production code never sets one.
using FaultHook = std::function<bool(FileOp op, const std::string& path)>;
void setFaultHook(FaultHook hook, FaultError error = FaultError::IO);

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
// that long for it to end. The program inherits none of our handles, not even
// one a library left inheritable: its standard input, output and error go
// nowhere (/dev/null, or no console), and it runs in a session of its own,
// so a Ctrl-C in our terminal never reaches it and its console output never
// lands in ours.
StartResult startProgram(const std::vector<std::string>& arguments, const std::string& workFolder,
                         bool hidden, int waitMs);

// The error startProgram reports for a program that demands administrator
// rights (on Windows ERROR_ELEVATION_REQUIRED; never reported elsewhere).
extern const int NEEDS_ELEVATION;
// The error startElevated reports when the user dismissed the system's
// prompt (on Windows ERROR_CANCELLED).
extern const int ELEVATION_DISMISSED;

// Asks the system to start `program` with administrator rights in
// `workFolder`, in a normal window, without waiting; the system may ask the
// user first. Not started where no such request exists.
StartResult startElevated(const std::string& program, const std::string& workFolder);

// A program whose answer we read, such as the desktop's folder dialog: its
// standard output comes to us through a pipe, its input and errors go nowhere.
struct AnsweringProgram {
    int64_t id = -1;       // process id; -1 when none was started
    intptr_t output = -1;  // read end of its standard output
    intptr_t process = -1; // Windows: the process handle kept for its exit code
};
bool startAnsweringProgram(const std::vector<std::string>& arguments, AnsweringProgram& program,
                           int& errorCode);
// Reads what the program writes until it closes its output (keeping at most
// maxBytes), then waits for it to end and closes the pipe; `exitCode` (when
// given) gets its exit code, 1 when it cannot be read. Blocks: call it off
// the window's thread.
std::string readProgramAnswer(AnsweringProgram& program, size_t maxBytes, int* exitCode = nullptr);
// Asks a started program to end; its reader then sees the output close.
void askProgramToEnd(int64_t id);

#ifndef _WIN32
// A socket as socket(2) makes it, closed on exec from the start, so no
// program we start holds a connection of ours; -1 (errno set) when it
// cannot be made. The Windows HTTP client's sockets are never inherited.
intptr_t openSocketClosedOnExec(int family, int type, int protocol);
#endif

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
// Loads a shared library of the system by its file name when first needed
// (rather than at every start); null when it cannot be loaded.
void* loadSystemLibrary(const char* name);
// The address of a function the loaded library exports; null when it has none.
void* librarySymbol(void* library, const char* name);
// The same, as a pointer of the function type of `out`; false when missing.
template <typename Function>
bool bindLibrarySymbol(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(librarySymbol(library, name));
    return out != nullptr;
}
// True when the process's standard error is a terminal (a line may then be
// redrawn in place).
bool standardErrorIsTerminal();
// The system's own program folder (on Windows the system folder, where
// tar.exe lives), forward slashes, no trailing "/"; empty where none is known.
std::string systemFolder();
// The user's temporary folder, forward slashes, ending with "/".
std::string temporaryFolder();
// Where this platform keeps per-user runtime files such as locks: the
// session's runtime folder, else the user data folder (created here). Never
// a folder shared by all users; empty when no per-user place is known.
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

// Takes a per-user lock named `name`; false only when another running process
// holds it. A lock left behind by a process that ended never refuses. The
// lock lives in the runtime folder, else in the user data folder (never in a
// folder shared by every user), and is kept until the process ends.
bool acquireSingleInstanceLock(const std::string& name);

// ---- Folder lock -----------------------------------------------------------------

// A lock taken on a file inside a folder that several launchers (other users,
// other runtime folders) may change at once. It dies with its holder, so a
// lock file left by a process that ended never refuses; the file itself is
// left in place (removing it would let two holders lock two different files).
struct FolderLock {
    intptr_t value = -1;
    bool heldElsewhere = false;  // after a failed acquire: another process holds it
    int errorCode = 0;           // after a failed acquire for any other reason
    bool held() const { return value >= 0; }
};

// Creates `lockFile` when missing and takes it without waiting (flock on
// POSIX, LockFileEx on Windows). A lock file made here may be opened by every
// user (it never holds any content); one we may not write is opened for
// reading, which the lock needs no more than. The lock is not handed to
// started programs.
bool acquireFolderLock(const std::string& lockFile, FolderLock& lock);
// Releases a held lock; nothing happens for one not held.
void releaseFolderLock(FolderLock& lock);

// ---- The console ------------------------------------------------------------

// Calls `handler` (on a thread of the system's) when the terminal or console
// window the program runs in goes away: a closed terminal (SIGHUP), a closed
// console window, a log-off. On Windows the system ends the program a few
// seconds later whatever it does; until then the program may finish what it
// is doing and end itself.
void onConsoleClose(void (*handler)());

}  // namespace varonel
