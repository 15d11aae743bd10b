// POSIX flavour of the platform services (Linux).
//
// Implemented:
//  [x] file status, durable replacing rename and flush (fsync of the file and its folder), hard links
//  [x] processes found through /proc, program start with posix_spawn, exit codes
//  [x] XDG folders, the own executable through /proc/self/exe, strerror texts
//  [x] the single-instance and folder locks (flock)
//  [x] the fault hook the tests use to fail the N-th file operation
// Missing:
//  [ ] registry reads (there is no registry; the callers look at files instead)
#include "core/platform.h"
#include "core/platform_shared.h"
#include "core/program_arguments.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace varonel {

namespace {

// Closes a descriptor without letting the close change errno, so the error of
// the call that failed before it is the one reported.
void closeKeepingError(int fd) {
    int saved = errno;
    ::close(fd);
    errno = saved;
}

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string withForwardSlashes(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

std::string homeFolder() { return envText("HOME"); }

FileStatus statusOf(const struct stat& s) {
    FileStatus st;
    st.exists = true;
    st.size = static_cast<int64_t>(s.st_size);
    st.mtime = static_cast<int64_t>(s.st_mtime);
    st.isFolder = S_ISDIR(s.st_mode);
    st.isRegular = S_ISREG(s.st_mode);
    return st;
}

}  // namespace

int systemCodeOf(FaultError error) {
    switch (error) {
        case FaultError::IO: return EIO;
        case FaultError::NO_SPACE: return ENOSPC;
        case FaultError::ACCESS_DENIED: return EACCES;
        case FaultError::CROSS_DEVICE: return EXDEV;
    }
    return EIO;
}

int lastFileError() { return errno; }

void setLastFileError(int code) { errno = code; }

// No errno means "not a regular file"; EINVAL reads as an invalid argument to
// the call, which is what opening a pipe or device as a file is.
const int NOT_A_REGULAR_FILE = EINVAL;
const int INVALID_PATH = EINVAL;
const bool SYNC_BESIDE_WRITES = true;

FileStatus fileStatus(const std::string& path) {
    FileStatus st;
    if (refusedPath(path) || faulted(FileOp::STAT, path)) return st;
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) return st;
    return statusOf(s);
}

bool flushToDisk(const std::string& path) {
    if (refusedPath(path) || faulted(FileOp::OPEN, path)) return false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = !faulted(FileOp::FLUSH, path) && ::fsync(fd) == 0;
    closeKeepingError(fd);
    return ok;
}

bool flushFolder(const std::string& folder) {
    if (refusedPath(folder) || faulted(FileOp::FLUSH_FOLDER, folder)) return false;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    closeKeepingError(fd);
    return ok;
}

bool replaceFileDurably(const std::string& from, const std::string& to) {
    if (refusedPath(from) || refusedPath(to) || faulted(FileOp::RENAME, to)) return false;
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // The rename has happened; a failed folder sync cannot undo it, so the
    // result stays true (the content is in place, only its durability is weaker).
    flushFolder(folderOf(to));
    return true;
}

bool renameFile(const std::string& from, const std::string& to) {
    if (refusedPath(from) || refusedPath(to) || faulted(FileOp::RENAME, to)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& path) {
    if (refusedPath(path) || faulted(FileOp::REMOVE, path)) return false;
    if (::unlink(path.c_str()) == 0) return true;
    return errno == ENOENT;
}

bool makeHardLink(const std::string& existing, const std::string& linkPath, bool durable) {
    if (refusedPath(existing) || refusedPath(linkPath) || faulted(FileOp::LINK, linkPath)) return false;
    if (::link(existing.c_str(), linkPath.c_str()) != 0) return false;
    if (durable) flushFolder(folderOf(linkPath));
    return true;
}

bool sameFileOnDisk(const std::string& a, const std::string& b) {
    if (refusedPath(a) || refusedPath(b)) return false;
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool createFolders(const std::string& path) {
    if (path.empty() || refusedPath(path)) return false;
    std::string current;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        current = path.substr(0, pos);
        if (current.empty()) continue;
        struct stat s {};
        if (::stat(current.c_str(), &s) == 0 && S_ISDIR(s.st_mode)) continue;
        if (faulted(FileOp::CREATE_FOLDER, current)) return false;
        if (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) return false;
    if (S_ISDIR(s.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

bool removeFolderTree(const std::string& path) {
    if (refusedPath(path)) return false;
    struct stat s {};
    if (::lstat(path.c_str(), &s) != 0) return errno == ENOENT;
    if (!S_ISDIR(s.st_mode)) return removeFile(path);
    bool ok = true;
    for (const std::string& name : listFolder(path)) ok = removeFolderTree(path + "/" + name) && ok;
    if (faulted(FileOp::REMOVE_FOLDER, path)) return false;
    return ::rmdir(path.c_str()) == 0 && ok;
}

namespace {

// Reads every name but "." and ".." and closes the folder.
void readNames(DIR* dir, std::vector<std::string>& names) {
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
}

}  // namespace

bool removeEmptyFolder(const std::string& path) {
    if (refusedPath(path) || faulted(FileOp::REMOVE_FOLDER, path)) return false;
    return ::rmdir(path.c_str()) == 0;
}

std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    if (refusedPath(path) || faulted(FileOp::LIST_FOLDER, path)) return names;
    DIR* dir = ::opendir(path.c_str());
    if (dir) readNames(dir, names);
    return names;
}

std::string resolvedPath(const std::string& path) {
    if (refusedPath(path)) return {};
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out = real;
    std::free(real);
    return out;
}

namespace {

// Takes over a descriptor opened for reading when it is a regular file.
bool adoptForRead(int fd, FileHandle& out) {
    if (fd < 0) return false;
    struct stat s {};
    if (::fstat(fd, &s) != 0) {
        closeKeepingError(fd);
        return false;
    }
    if (!S_ISREG(s.st_mode)) {
        ::close(fd);
        errno = NOT_A_REGULAR_FILE;
        return false;
    }
    // Reads of a regular file never block; clear the flag all the same.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.value = fd;
    out.sizeWhenOpened = static_cast<int64_t>(s.st_size);
    return true;
}

}  // namespace

bool openForRead(const std::string& path, FileHandle& out) {
    out.value = -1;
    out.path = path;
    if (refusedPath(path) || faulted(FileOp::OPEN, path)) return false;
    // Without O_NONBLOCK the open of a pipe waits for a writer forever.
    return adoptForRead(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), out);
}

namespace {

bool openForWrite(const std::string& path, int flags, FileHandle& out) {
    out.value = -1;
    out.path = path;
    if (refusedPath(path) || faulted(FileOp::OPEN, path)) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) return false;
    out.value = fd;
    return true;
}

}  // namespace

bool createForWrite(const std::string& path, FileHandle& out) { return openForWrite(path, O_TRUNC, out); }

bool createNewForWrite(const std::string& path, FileHandle& out) { return openForWrite(path, O_EXCL, out); }

int64_t readSome(FileHandle& file, char* buffer, size_t size) {
    if (!file.isOpen()) return -1;
    if (faulted(FileOp::READ, file.path)) return -1;
    for (;;) {
        ssize_t n = ::read(static_cast<int>(file.value), buffer, size);
        if (n >= 0) return n;
        if (errno != EINTR) return -1;
    }
}

bool writeAll(FileHandle& file, const char* data, size_t size) {
    if (!file.isOpen()) return false;
    if (faulted(FileOp::WRITE, file.path)) return false;
    while (size > 0) {
        ssize_t n = ::write(static_cast<int>(file.value), data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool syncFile(FileHandle& file) {
    if (!file.isOpen()) return false;
    if (faulted(FileOp::FLUSH, file.path)) return false;
    return ::fsync(static_cast<int>(file.value)) == 0;
}

bool startWriteBack(FileHandle& file, int64_t offset, int64_t size) {
    if (!file.isOpen()) return false;
    if (faulted(FileOp::WRITE_BACK, file.path)) return false;
    return ::sync_file_range(static_cast<int>(file.value), offset, size, SYNC_FILE_RANGE_WRITE) == 0;
}

void keepFreedMemoryForReuse() {
    // Blocks below 32 MB come from the heap and stay there: a freed block is
    // reused as it is. Memory stays bounded by what the pass holds at once.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // One heap for every thread, laid out now and backed by huge pages where
    // the system offers them: a first touch of a 4 KB page costs microseconds
    // (far more in a virtual machine), and a pass touches tens of MB.
    // Untouched parts of the range cost nothing.
    mallopt(M_ARENA_MAX, 1);
    constexpr size_t HEAP_RANGE = 128 << 20;
    constexpr uintptr_t HUGE_PAGE = 2 << 20;
    mallopt(M_TOP_PAD, HEAP_RANGE);
    // Larger than what the heap has left, so it grows by the pad.
    constexpr size_t PROBE_SIZE = 1 << 20;
    void* probe = std::malloc(PROBE_SIZE);
    // Huge pages start past the probe and the heap's top header after it: a
    // 4 KB page written before the advice keeps its whole 2 MB range from ever
    // becoming a huge page.
    const uintptr_t from =
        (reinterpret_cast<uintptr_t>(probe) + PROBE_SIZE + 2 * 4096 + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(::sbrk(0)) & ~(HUGE_PAGE - 1);
    if (probe && to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(probe);
    // The part of the heap before the first whole huge page is set aside,
    // never touched, so blocks start in huge pages. Kept in a volatile so the
    // compiler cannot drop an allocation nobody reads.
    if (probe && to > from) {
        static void* volatile beforeHugePages = nullptr;
        beforeHugePages = std::malloc(from - reinterpret_cast<uintptr_t>(probe) - 64);
        (void)beforeHugePages;
    }
    mallopt(M_TOP_PAD, 16 << 20);
}

bool closeFile(FileHandle& file) {
    if (!file.isOpen()) return true;
    int fd = static_cast<int>(file.value);
    file.value = -1;
    if (faulted(FileOp::CLOSE, file.path)) {
        closeKeepingError(fd);
        return false;
    }
    return ::close(fd) == 0;
}

HoldOutcome holdOwnFolder(const std::string& path, bool create, HeldFolder& out) {
    out.value = -1;
    out.path = path;
    if (refusedPath(path) || faulted(FileOp::OPEN, path)) return HoldOutcome::FAILED;
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0) {
        if (errno != ENOENT) return HoldOutcome::FAILED;
        if (!create) return HoldOutcome::MISSING;
        if (faulted(FileOp::CREATE_FOLDER, path)) return HoldOutcome::FAILED;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return HoldOutcome::FAILED;
        if (::lstat(path.c_str(), &seen) != 0) return HoldOutcome::FAILED;
    }
    if (S_ISLNK(seen.st_mode)) return HoldOutcome::LINK;
    if (!S_ISDIR(seen.st_mode)) return HoldOutcome::NOT_A_FOLDER;
    if (seen.st_uid != ::geteuid()) return HoldOutcome::NOT_OURS;
    // O_NOFOLLOW: a link put in its place since the lstat is refused, not followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP || errno == ENOTDIR ? HoldOutcome::LINK : HoldOutcome::FAILED;
    struct stat held {};
    if (::fstat(fd, &held) != 0 || held.st_dev != seen.st_dev || held.st_ino != seen.st_ino) {
        closeKeepingError(fd);
        return HoldOutcome::FAILED;  // swapped for another folder meanwhile
    }
    out.value = fd;
    return HoldOutcome::HELD;
}

void releaseHeldFolder(HeldFolder& folder) {
    if (!folder.isOpen()) return;
    ::close(static_cast<int>(folder.value));
    folder.value = -1;
}

namespace {

int descriptorOf(const HeldFolder& folder) { return static_cast<int>(folder.value); }

std::string entryPath(const HeldFolder& folder, const std::string& name) { return folder.path + "/" + name; }

// An open folder and a valid name: the checks every entry operation starts with.
bool refusedEntry(const HeldFolder& folder, const std::string& name) {
    if (refusedEntryName(name)) return true;
    if (folder.isOpen()) return false;
    errno = EBADF;
    return true;
}

}  // namespace

std::vector<std::string> listHeldFolder(const HeldFolder& folder) {
    std::vector<std::string> names;
    if (!folder.isOpen() || faulted(FileOp::LIST_FOLDER, folder.path)) return names;
    // A description of its own: reading through the held one would move its
    // position for good.
    const int fd = ::openat(descriptorOf(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        closeKeepingError(fd);
        return names;
    }
    readNames(dir, names);
    return names;
}

FileStatus heldEntryStatus(const HeldFolder& folder, const std::string& name) {
    if (refusedEntry(folder, name) || faulted(FileOp::STAT, entryPath(folder, name))) return {};
    struct stat s {};
    if (::fstatat(descriptorOf(folder), name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) return {};
    return statusOf(s);
}

bool linkIntoHeldFolder(const std::string& existing, const HeldFolder& folder, const std::string& name) {
    if (refusedPath(existing) || refusedEntry(folder, name) || faulted(FileOp::LINK, entryPath(folder, name)))
        return false;
    return ::linkat(AT_FDCWD, existing.c_str(), descriptorOf(folder), name.c_str(), 0) == 0;
}

bool removeHeldEntry(const HeldFolder& folder, const std::string& name) {
    if (refusedEntry(folder, name) || faulted(FileOp::REMOVE, entryPath(folder, name))) return false;
    if (::unlinkat(descriptorOf(folder), name.c_str(), 0) == 0) return true;
    return errno == ENOENT;
}

bool openHeldEntryForRead(const HeldFolder& folder, const std::string& name, FileHandle& out) {
    out.value = -1;
    out.path = entryPath(folder, name);
    if (refusedEntry(folder, name) || faulted(FileOp::OPEN, out.path)) return false;
    return adoptForRead(
        ::openat(descriptorOf(folder), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC), out);
}

bool moveHeldEntryDurably(const HeldFolder& folder, const std::string& name, const std::string& to) {
    FileHandle entry;
    if (refusedPath(to) || !openHeldEntryForRead(folder, name, entry)) return false;
    const bool flushed = syncFile(entry);
    if (!closeFile(entry) || !flushed) return false;
    if (faulted(FileOp::RENAME, to)) return false;
    if (::renameat(descriptorOf(folder), name.c_str(), AT_FDCWD, to.c_str()) != 0) return false;
    flushFolder(folderOf(to));
    return true;
}

bool processRunningUnder(const std::string& lowerPrefix) {
    if (lowerPrefix.empty()) return false;
    const pid_t self = ::getpid();
    for (const std::string& name : listFolder("/proc")) {
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (std::atoi(name.c_str()) == self) continue;
        char target[4096];
        ssize_t n = ::readlink(("/proc/" + name + "/exe").c_str(), target, sizeof target - 1);
        if (n <= 0) continue;  // gone, a kernel thread, or not ours to read
        std::string exe(target, static_cast<size_t>(n));
        for (char& c : exe) {
            if (c == '\\') c = '/';
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (exe.size() > lowerPrefix.size() && exe.compare(0, lowerPrefix.size(), lowerPrefix) == 0)
            return true;
    }
    return false;
}

namespace {

// Reaps a child nobody waits for, so it never lingers as a zombie.
void reapLater(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Starts arguments[0] (no shell) in a session of its own with its standard
// handles on /dev/null, so the program never shares our terminal: neither its
// output nor our Ctrl-C cross. With outputFd >= 0 its standard output goes
// there instead.
bool spawnDetached(const std::vector<std::string>& arguments, const std::string& workFolder, int outputFd,
                   pid_t& pid, int& errorCode) {
    if (arguments.empty() || refusedPath(workFolder) ||
        std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) { return refusedPath(a); })) {
        errorCode = EINVAL;
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
    if (!workFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
#endif
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Last, after the dup2 above: whatever a library of ours opened without
    // close-on-exec (a kept-alive connection, say) stays with us.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    int rc = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    errorCode = rc;
    return rc == 0;
}

}  // namespace

StartResult startProgram(const std::vector<std::string>& arguments, const std::string& workFolder,
                         bool hidden, int waitMs) {
    (void)hidden;  // no console window to hide here
    StartResult result;
    pid_t pid = 0;
    if (!spawnDetached(arguments, workFolder, -1, pid, result.errorCode)) return result;
    result.started = true;
    if (waitMs < 0) {
        reapLater(pid);
        return result;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status))
                result.exitCode = WEXITSTATUS(status);
            else
                result.exitCode = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            return result;
        }
        if (done < 0 && errno != EINTR) {
            result.exitCode = 1;  // the exit code cannot be read
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // Left to run, like the system leaves a process after a timed-out wait.
            result.exitCode = STILL_RUNNING_EXIT_CODE;
            reapLater(pid);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Nothing here demands elevation at start, so nothing asks for it.
const int NEEDS_ELEVATION = -1;
const int ELEVATION_DISMISSED = -2;

StartResult startElevated(const std::string&, const std::string&) {
    StartResult result;
    result.errorCode = ENOSYS;
    return result;
}

bool startAnsweringProgram(const std::vector<std::string>& arguments, AnsweringProgram& program,
                           int& errorCode) {
    errorCode = 0;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        errorCode = errno;
        return false;
    }
    pid_t pid = 0;
    const bool started = spawnDetached(arguments, {}, fds[1], pid, errorCode);
    ::close(fds[1]);
    if (!started) {
        ::close(fds[0]);
        return false;
    }
    program.id = pid;
    program.output = fds[0];
    return true;
}

std::string readProgramAnswer(AnsweringProgram& program, size_t maxBytes, int* exitCode) {
    std::string answer;
    if (program.output >= 0) {
        char buffer[4096];
        for (;;) {
            ssize_t got = ::read(static_cast<int>(program.output), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            answer.append(buffer, std::min(static_cast<size_t>(got), maxBytes - std::min(maxBytes, answer.size())));
        }
        ::close(static_cast<int>(program.output));
        program.output = -1;
    }
    if (program.id > 0) {
        int status = 0;
        pid_t done = -1;
        while ((done = ::waitpid(static_cast<pid_t>(program.id), &status, 0)) < 0 && errno == EINTR) {
        }
        if (exitCode) *exitCode = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        program.id = -1;
    } else if (exitCode) {
        *exitCode = 1;
    }
    return answer;
}

void askProgramToEnd(int64_t id) {
    if (id > 0) ::kill(static_cast<pid_t>(id), SIGTERM);
}

intptr_t openSocketClosedOnExec(int family, int type, int protocol) {
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

std::string systemErrorText(int code) {
    char buffer[512];
    buffer[0] = 0;
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    std::string message = text ? text : "";
    for (char& c : message)
        if (c == '\r' || c == '\n') c = ' ';
    while (!message.empty() && (message.back() == ' ' || message.back() == '.')) message.pop_back();
    if (message.empty() || message.rfind("Unknown error", 0) == 0) return "error " + std::to_string(code);
    return "error " + std::to_string(code) + " - " + message;
}

std::string userDataRoot() {
    std::string local = envText("LOCALAPPDATA");
    if (!local.empty()) return withForwardSlashes(local);
    std::string xdg = envText("XDG_DATA_HOME");
    if (!xdg.empty()) return xdg;
    std::string home = homeFolder();
    if (home.empty()) return {};
    return home + "/.local/share";
}

std::string userDataFolder() {
    std::string root = userDataRoot();
    return root.empty() ? std::string() : root + "/Varonel";
}

std::vector<std::string> programArguments(int argc, char** argv) { return {argv, argv + argc}; }

std::string ownExecutablePath() {
    static std::once_flag once;
    static std::string path;
    std::call_once(once, [] {
        char target[4096];
        ssize_t n = ::readlink("/proc/self/exe", target, sizeof target - 1);
        if (n > 0) path.assign(target, static_cast<size_t>(n));
    });
    return path;
}

void* loadSystemLibrary(const char* name) { return ::dlopen(name, RTLD_NOW | RTLD_LOCAL); }

void* librarySymbol(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::string systemFolder() { return {}; }

std::string temporaryFolder() {
    std::string t = envText("TMPDIR");
    if (t.empty()) t = "/tmp";
    t = withForwardSlashes(t);
    if (t.back() != '/') t += '/';
    return t;
}

std::string runtimeFolder() {
    std::string r = envText("XDG_RUNTIME_DIR");
    if (!r.empty() && fileStatus(r).isFolder) return r;
    // Never a folder every user shares: another user's lock file there could
    // not even be opened, and would refuse us for good.
    std::string own = userDataFolder();
    if (own.empty()) return {};
    createFolders(own);
    return own;
}

std::string steamFolder() {
    std::string home = homeFolder();
    if (home.empty()) return {};
    // The plain install, its usual symlink, and the Flatpak install.
    const char* places[] = {"/.steam/steam", "/.local/share/Steam", "/.steam/root",
                            "/.var/app/com.valvesoftware.Steam/.local/share/Steam"};
    for (const char* p : places) {
        std::string candidate = home + p;
        if (fileStatus(candidate).isFolder) return candidate;
    }
    return {};
}

XPilotInstallRecord xpilotInstallRecord() {
    // Linux keeps no install record for xPilot; callers fall back to its
    // default folder under the data root.
    return {};
}

bool acquireSingleInstanceLock(const std::string& name) {
    std::string folder = runtimeFolder();
    if (folder.empty()) return true;  // no per-user place at all: nothing to share a lock with safely
    std::string path = folder + "/" + name + ".lock";
    if (refusedPath(path)) return false;
    // flock dies with its holder, so a file left by a launcher that ended
    // never refuses the next one.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;  // fd stays open (and locked) for the life of the process
}

namespace {

// Anyone who may change the scenery must be able to open the lock file,
// whoever made it and whatever their umask: it never holds any content,
// only the lock.
constexpr mode_t LOCK_FILE_MODE = 0666;

int openLockFile(const std::string& path, int flags) {
    if (faulted(FileOp::OPEN, path)) return -1;
    // O_NOFOLLOW: a link put in place of the lock file is never followed;
    // O_NONBLOCK: a pipe put there never makes the open wait.
    return ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, LOCK_FILE_MODE);
}

// Opens the lock file, making it when it is missing. flock needs no write
// access, so a lock file we may not write (another user's, one on a
// read-only mount) is opened for reading.
int openOrMakeLockFile(const std::string& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = openLockFile(path, O_RDWR);
        if (fd >= 0) return fd;
        if (errno == EACCES || errno == EPERM || errno == EROFS) return openLockFile(path, O_RDONLY);
        if (errno != ENOENT) return -1;
        fd = openLockFile(path, O_RDWR | O_CREAT | O_EXCL);
        if (fd >= 0) {
            ::fchmod(fd, LOCK_FILE_MODE);  // the umask took some of it away
            return fd;
        }
        if (errno != EEXIST) return -1;  // else another launcher made it just now: open that one
    }
    return -1;
}

}  // namespace

bool acquireFolderLock(const std::string& lockFile, FolderLock& lock) {
    lock = FolderLock();
    if (refusedPath(lockFile)) {
        lock.errorCode = errno;
        return false;
    }
    int fd = openOrMakeLockFile(lockFile);
    if (fd < 0) {
        lock.errorCode = errno;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        lock.errorCode = errno;
        lock.heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    lock.value = fd;
    return true;
}

void releaseFolderLock(FolderLock& lock) {
    if (!lock.held()) return;
    ::close(static_cast<int>(lock.value));  // closing the last descriptor drops the flock
    lock.value = -1;
}

namespace {
void (*consoleCloseHandler)() = nullptr;
void onHangUp(int) { consoleCloseHandler(); }
}  // namespace

void onConsoleClose(void (*handler)()) {
    consoleCloseHandler = handler;
    ::signal(SIGHUP, handler ? onHangUp : SIG_DFL);
}

}  // namespace varonel
