// Windows flavour of the platform services. Paths the system hands back get
// "/" separators; "\" appears only in command lines and working folders.
//
// Implemented:
//  [x] file status, durable replacing rename and flush (MoveFileEx with write-through), hard links
//  [x] process snapshot and image names, process start with hidden windows, the "runas" verb
//  [x] registry reads, LOCALAPPDATA, the module path, system error texts
//  [x] the single-instance mutex and the folder lock (LockFileEx)
//  [x] the fault hook the tests use to fail the N-th file operation
//  [x] UTF-8 inside, UTF-16 to the system: every path, environment variable,
//      registry value, module path, command line and error text goes through the wide calls
//  [x] paths past 260 characters (the "\\?\" prefix on long absolute paths)
#include "core/platform.h"
#include "core/platform_shared.h"
#include "core/program_arguments.h"
#include "core/platform_win32.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

namespace varonel {

std::wstring wideText(const std::string& utf8) {
    if (utf8.empty()) return {};
    // A text that is not UTF-8 (a name written by an older tool) is read in
    // the system's code page, as the narrow calls read every text.
    UINT codePage = CP_UTF8;
    DWORD flags = MB_ERR_INVALID_CHARS;
    int n = ::MultiByteToWideChar(codePage, flags, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) {
        codePage = CP_ACP;
        flags = 0;
        n = ::MultiByteToWideChar(codePage, flags, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    }
    if (n <= 0) return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, flags, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string utf8Text(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                        nullptr);
    if (n <= 0) return {};
    std::string utf8(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

namespace {

std::string withForwardSlashes(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

std::string withBackslashes(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// A path for the wide calls: "\" separators, and on a long absolute path
// the "\\?\" prefix that lifts the system's 260-character limit (folders
// stop 12 characters earlier, so the prefix starts there).
std::wstring systemPath(const std::string& path) {
    std::string p = withBackslashes(path);
    if (p.size() >= MAX_PATH - 12) {
        if (p.size() > 2 && p[1] == ':' && p[2] == '\\')
            p = "\\\\?\\" + p;
        else if (p.rfind("\\\\", 0) == 0 && p.rfind("\\\\?\\", 0) != 0)
            p = "\\\\?\\UNC\\" + p.substr(2);
    }
    return wideText(p);
}

std::string envText(const char* name) {
    wchar_t buffer[32768];
    const std::wstring wideName = wideText(name);
    DWORD n = ::GetEnvironmentVariableW(wideName.c_str(), buffer, std::size(buffer));
    if (n == 0 || n >= std::size(buffer)) return {};
    return utf8Text(std::wstring(buffer, n));
}

HANDLE asHandle(const FileHandle& file) { return reinterpret_cast<HANDLE>(file.value); }

// Seconds since 1970 from the system's 100 ns ticks since 1601, rounded down
// like the C library's stat.
int64_t unixSeconds(const FILETIME& time) {
    constexpr int64_t TICKS_PER_SECOND = 10000000;
    constexpr int64_t EPOCH_DIFFERENCE = 11644473600LL * TICKS_PER_SECOND;
    const int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const int64_t since = ticks - EPOCH_DIFFERENCE;
    return since >= 0 ? since / TICKS_PER_SECOND : -((-since + TICKS_PER_SECOND - 1) / TICKS_PER_SECOND);
}

// One REG_SZ value of at most 2048 bytes, without its closing zero; empty on
// any failure or another value type.
std::string readRegistryString(HKEY root, const char* subkey, const char* value) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, wideText(subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    wchar_t buffer[1024];
    DWORD type = 0;
    DWORD size = sizeof buffer;
    LONG rc = ::RegQueryValueExW(key, wideText(value).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return {};
    std::wstring text(buffer, size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return utf8Text(text);
}

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

FileStatus statusOf(const WIN32_FILE_ATTRIBUTE_DATA& data) {
    FileStatus st;
    st.exists = true;
    st.size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    st.mtime = unixSeconds(data.ftLastWriteTime);
    st.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    st.isRegular = !st.isFolder && !(data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE);
    if (st.isFolder) st.size = 0;
    return st;
}

bool isFolderPath(const std::string& path) {
    DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int systemCodeOf(FaultError error) {
    switch (error) {
        case FaultError::IO: return ERROR_IO_DEVICE;
        case FaultError::NO_SPACE: return ERROR_DISK_FULL;
        case FaultError::ACCESS_DENIED: return ERROR_ACCESS_DENIED;
        case FaultError::CROSS_DEVICE: return ERROR_NOT_SAME_DEVICE;
    }
    return ERROR_IO_DEVICE;
}

int lastFileError() { return static_cast<int>(::GetLastError()); }

void setLastFileError(int code) { ::SetLastError(static_cast<DWORD>(code)); }

const int NOT_A_REGULAR_FILE = ERROR_BAD_FILE_TYPE;
const int INVALID_PATH = ERROR_INVALID_NAME;
const bool SYNC_BESIDE_WRITES = false;

FileStatus fileStatus(const std::string& path) {
    FileStatus st;
    if (refusedPath(path) || faulted(FileOp::STAT, path)) return st;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data)) return st;
    return statusOf(data);
}

bool flushToDisk(const std::string& path) {
    if (refusedPath(path) || faulted(FileOp::OPEN, path)) return false;
    HANDLE h = ::CreateFileW(systemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = !faulted(FileOp::FLUSH, path) && ::FlushFileBuffers(h);
    ::CloseHandle(h);
    return ok;
}

// MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk, and a
// folder cannot be opened for flushing here: nothing is left to do but pass
// the seam, so the tests can fail this step on both systems.
bool flushFolder(const std::string& folder) { return !refusedPath(folder) && !faulted(FileOp::FLUSH_FOLDER, folder); }

bool replaceFileDurably(const std::string& from, const std::string& to) {
    if (refusedPath(from) || refusedPath(to) || faulted(FileOp::RENAME, to)) return false;
    if (!::MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return false;
    flushFolder(folderOf(to));
    return true;
}

bool renameFile(const std::string& from, const std::string& to) {
    if (refusedPath(from) || refusedPath(to) || faulted(FileOp::RENAME, to)) return false;
    return ::MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool removeFile(const std::string& path) {
    if (refusedPath(path) || faulted(FileOp::REMOVE, path)) return false;
    if (::DeleteFileW(systemPath(path).c_str())) return true;
    DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool makeHardLink(const std::string& existing, const std::string& linkPath, bool durable) {
    if (refusedPath(existing) || refusedPath(linkPath) || faulted(FileOp::LINK, linkPath)) return false;
    if (!::CreateHardLinkW(systemPath(linkPath).c_str(), systemPath(existing).c_str(), nullptr)) return false;
    if (durable) flushFolder(folderOf(linkPath));
    return true;
}

bool sameFileOnDisk(const std::string& a, const std::string& b) {
    auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        HANDLE h = ::CreateFileW(systemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        bool ok = ::GetFileInformationByHandle(h, &info) != 0;
        ::CloseHandle(h);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    if (refusedPath(a) || refusedPath(b) || !identify(a, ia) || !identify(b, ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

bool createFolders(const std::string& path) {
    if (path.empty() || refusedPath(path)) return false;
    const std::string p = withForwardSlashes(path);
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = p.find('/', pos + 1);
        const std::string current = p.substr(0, pos);
        // Drive roots and existing parents are left alone; only the end counts.
        if (current.empty() || current.back() == ':' || isFolderPath(current)) continue;
        if (faulted(FileOp::CREATE_FOLDER, current)) return false;
        if (!::CreateDirectoryW(systemPath(current).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    if (isFolderPath(p)) return true;
    ::SetLastError(ERROR_DIRECTORY);
    return false;
}

bool removeFolderTree(const std::string& path) {
    if (refusedPath(path)) return false;
    DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    // A junction or folder link goes by itself; what it points at stays.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        bool ok = true;
        for (const std::string& name : listFolder(path)) ok = removeFolderTree(path + "/" + name) && ok;
        if (faulted(FileOp::REMOVE_FOLDER, path)) return false;
        return ::RemoveDirectoryW(systemPath(path).c_str()) != 0 && ok;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (faulted(FileOp::REMOVE_FOLDER, path)) return false;
        return ::RemoveDirectoryW(systemPath(path).c_str()) != 0;
    }
    return removeFile(path);
}

bool removeEmptyFolder(const std::string& path) {
    if (refusedPath(path) || faulted(FileOp::REMOVE_FOLDER, path)) return false;
    return ::RemoveDirectoryW(systemPath(path).c_str()) != 0;
}

std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    if (refusedPath(path) || faulted(FileOp::LIST_FOLDER, path)) return names;
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileW(systemPath(path + "/*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = utf8Text(entry.cFileName);
        if (!name.empty() && name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
}

namespace {

// The path the system reached with an open handle: drive letter, "/"
// separators, links resolved; empty when it cannot tell.
std::string finalPathOf(HANDLE h) {
    wchar_t buffer[32768];
    DWORD n = ::GetFinalPathNameByHandleW(h, buffer, std::size(buffer), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= std::size(buffer)) return {};
    std::string out = utf8Text(std::wstring(buffer, n));
    if (out.rfind("\\\\?\\UNC\\", 0) == 0)
        out = "\\\\" + out.substr(8);
    else if (out.rfind("\\\\?\\", 0) == 0)
        out = out.substr(4);
    out = withForwardSlashes(out);
    // A drive root keeps its slash ("C:/"); every other folder ends without one.
    if (out.size() > 3 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace

std::string resolvedPath(const std::string& path) {
    if (refusedPath(path)) return {};
    HANDLE h = ::CreateFileW(systemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    const std::string out = finalPathOf(h);
    ::CloseHandle(h);
    return out;
}

namespace {

// Opens a file for reading; `flags` may add FILE_FLAG_OPEN_REPARSE_POINT, and
// then a reparse point (a link) is refused rather than opened itself.
bool openReadHandle(const std::string& path, DWORD flags, FileHandle& out) {
    // Others may read, write, rename or delete meanwhile, as on the POSIX side.
    HANDLE h = ::CreateFileW(systemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool link = (flags & FILE_FLAG_OPEN_REPARSE_POINT) && (!::GetFileInformationByHandle(h, &info) ||
                                                                 (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
    // A pipe, console or device put in place of a file could block a read.
    if (link || ::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        ::SetLastError(NOT_A_REGULAR_FILE);
        return false;
    }
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(h, &size)) out.sizeWhenOpened = size.QuadPart;
    out.value = reinterpret_cast<intptr_t>(h);
    return true;
}

}  // namespace

bool openForRead(const std::string& path, FileHandle& out) {
    out.value = -1;
    out.path = path;
    if (refusedPath(path) || faulted(FileOp::OPEN, path)) return false;
    return openReadHandle(path, 0, out);
}

namespace {

bool openForWrite(const std::string& path, DWORD disposition, FileHandle& out) {
    out.value = -1;
    out.path = path;
    if (refusedPath(path) || faulted(FileOp::OPEN, path)) return false;
    HANDLE h = ::CreateFileW(systemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    out.value = reinterpret_cast<intptr_t>(h);
    return true;
}

}  // namespace

bool createForWrite(const std::string& path, FileHandle& out) { return openForWrite(path, CREATE_ALWAYS, out); }

bool createNewForWrite(const std::string& path, FileHandle& out) { return openForWrite(path, CREATE_NEW, out); }

int64_t readSome(FileHandle& file, char* buffer, size_t size) {
    if (!file.isOpen()) return -1;
    if (faulted(FileOp::READ, file.path)) return -1;
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD n = 0;
    if (!::ReadFile(asHandle(file), buffer, chunk, &n, nullptr)) return -1;
    return n;
}

bool writeAll(FileHandle& file, const char* data, size_t size) {
    if (!file.isOpen()) return false;
    if (faulted(FileOp::WRITE, file.path)) return false;
    while (size > 0) {
        DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD n = 0;
        if (!::WriteFile(asHandle(file), data, chunk, &n, nullptr) || n == 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

bool syncFile(FileHandle& file) {
    if (!file.isOpen()) return false;
    if (faulted(FileOp::FLUSH, file.path)) return false;
    return ::FlushFileBuffers(asHandle(file)) != 0;
}

// Windows starts its own write-back; the flush before the rename does the rest.
bool startWriteBack(FileHandle& file, int64_t, int64_t) {
    if (!file.isOpen()) return false;
    return !faulted(FileOp::WRITE_BACK, file.path);
}

// The Windows heap keeps and reuses freed blocks by itself.
void keepFreedMemoryForReuse() {}

bool closeFile(FileHandle& file) {
    if (!file.isOpen()) return true;
    HANDLE h = asHandle(file);
    file.value = -1;
    const bool injected = faulted(FileOp::CLOSE, file.path);
    const int lastError = lastFileError();
    if (injected) {
        ::CloseHandle(h);
        ::SetLastError(static_cast<DWORD>(lastError));
        return false;
    }
    return ::CloseHandle(h) != 0;
}

namespace {

// Where a handle opened on `path` itself would lead: its parent resolved,
// then its own name. Empty when the parent cannot be resolved.
std::string finalPathOfEntry(const std::string& path) {
    const std::string p = withForwardSlashes(path);
    const size_t slash = p.find_last_of('/');
    const std::string parent = resolvedPath(slash == std::string::npos ? "." : p.substr(0, slash == 0 ? 1 : slash));
    if (parent.empty()) return {};
    return parent + (parent.back() == '/' ? "" : "/") + p.substr(slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

HoldOutcome holdOwnFolder(const std::string& path, bool create, HeldFolder& out) {
    out.value = -1;
    out.path = path;
    if (refusedPath(path) || faulted(FileOp::OPEN, path)) return HoldOutcome::FAILED;
    if (::GetFileAttributesW(systemPath(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return HoldOutcome::FAILED;
        if (!create) return HoldOutcome::MISSING;
        if (faulted(FileOp::CREATE_FOLDER, path)) return HoldOutcome::FAILED;
        if (!::CreateDirectoryW(systemPath(path).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return HoldOutcome::FAILED;
    }
    // The reparse point itself is opened, never what it points to; and while
    // held (no FILE_SHARE_DELETE) the folder cannot be renamed or removed, so
    // no junction can take its place and its entries are safe to reach by path.
    HANDLE h = ::CreateFileW(systemPath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return HoldOutcome::FAILED;
    BY_HANDLE_FILE_INFORMATION info{};
    HoldOutcome outcome = HoldOutcome::HELD;
    if (!::GetFileInformationByHandle(h, &info))
        outcome = HoldOutcome::FAILED;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        outcome = HoldOutcome::LINK;
    else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        outcome = HoldOutcome::NOT_A_FOLDER;
    else {
        // Wine shows a POSIX symbolic link as a plain folder, with no reparse
        // point: only the path the handle reached gives it away.
        const std::string reached = finalPathOf(h);
        const std::string expected = finalPathOfEntry(path);
        if (reached.empty() || expected.empty())
            outcome = HoldOutcome::FAILED;
        else if (::lstrcmpiW(wideText(reached).c_str(), wideText(expected).c_str()) != 0)
            outcome = HoldOutcome::LINK;
    }
    if (outcome != HoldOutcome::HELD) {
        ::CloseHandle(h);
        return outcome;
    }
    out.value = reinterpret_cast<intptr_t>(h);
    return HoldOutcome::HELD;
}

void releaseHeldFolder(HeldFolder& folder) {
    if (!folder.isOpen()) return;
    ::CloseHandle(reinterpret_cast<HANDLE>(folder.value));
    folder.value = -1;
}

namespace {

std::string entryPath(const HeldFolder& folder, const std::string& name) { return folder.path + "/" + name; }

bool refusedEntry(const HeldFolder& folder, const std::string& name) {
    if (refusedEntryName(name)) return true;
    if (folder.isOpen()) return false;
    ::SetLastError(ERROR_INVALID_HANDLE);
    return true;
}

bool isReparsePoint(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

std::vector<std::string> listHeldFolder(const HeldFolder& folder) {
    return folder.isOpen() ? listFolder(folder.path) : std::vector<std::string>();
}

FileStatus heldEntryStatus(const HeldFolder& folder, const std::string& name) {
    const std::string path = entryPath(folder, name);
    if (refusedEntry(folder, name) || faulted(FileOp::STAT, path)) return {};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data)) return {};
    FileStatus st = statusOf(data);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) st.isFolder = st.isRegular = false;
    return st;
}

bool linkIntoHeldFolder(const std::string& existing, const HeldFolder& folder, const std::string& name) {
    const std::string path = entryPath(folder, name);
    if (refusedPath(existing) || refusedEntry(folder, name) || faulted(FileOp::LINK, path)) return false;
    return ::CreateHardLinkW(systemPath(path).c_str(), systemPath(existing).c_str(), nullptr) != 0;
}

bool removeHeldEntry(const HeldFolder& folder, const std::string& name) {
    if (refusedEntry(folder, name)) return false;
    return removeFile(entryPath(folder, name));  // a file link goes itself, its target stays
}

bool openHeldEntryForRead(const HeldFolder& folder, const std::string& name, FileHandle& out) {
    out.value = -1;
    out.path = entryPath(folder, name);
    if (refusedEntry(folder, name) || faulted(FileOp::OPEN, out.path)) return false;
    return openReadHandle(out.path, FILE_FLAG_OPEN_REPARSE_POINT, out);
}

bool moveHeldEntryDurably(const HeldFolder& folder, const std::string& name, const std::string& to) {
    const std::string path = entryPath(folder, name);
    if (refusedEntry(folder, name)) return false;
    if (isReparsePoint(path)) {
        ::SetLastError(NOT_A_REGULAR_FILE);
        return false;
    }
    return flushToDisk(path) && replaceFileDurably(path, to);
}

bool processRunningUnder(const std::string& lowerPrefix) {
    if (lowerPrefix.empty()) return false;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    const DWORD self = ::GetCurrentProcessId();
    bool found = false;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32First(snapshot, &entry); more && !found; more = ::Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
        HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process) continue;  // not ours to look at
        wchar_t image[4096];
        DWORD size = std::size(image);
        if (::QueryFullProcessImageNameW(process, 0, image, &size)) {
            std::string exe = utf8Text(std::wstring(image, size));
            for (char& c : exe) {
                if (c == '\\') c = '/';
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            }
            found = exe.size() > lowerPrefix.size() && exe.compare(0, lowerPrefix.size(), lowerPrefix) == 0;
        }
        ::CloseHandle(process);
    }
    ::CloseHandle(snapshot);
    return found;
}

namespace {

// One argument as the C runtime's command-line parser reads it back:
// quoted when it holds blanks or quotes, with the backslashes before a quote
// (and at the end) doubled.
std::string quotedArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

// An argument is handed over as text up to its first NUL: one holding a NUL
// would reach the program as another.
bool refusedArguments(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) { return refusedPath(a); });
}

}  // namespace

std::string commandLineOf(const std::vector<std::string>& arguments) {
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) line += ' ';
        line += quotedArgument(i == 0 ? withBackslashes(arguments[0]) : arguments[i]);
    }
    return line;
}

StartResult startProgram(const std::vector<std::string>& arguments, const std::string& workFolder,
                         bool hidden, int waitMs) {
    StartResult result;
    if (arguments.empty() || refusedArguments(arguments) || refusedPath(workFolder)) {
        result.errorCode = ERROR_INVALID_PARAMETER;
        return result;
    }
    std::wstring line = wideText(commandLineOf(arguments));
    const std::wstring folder = wideText(withBackslashes(workFolder));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // A program given by its path runs exactly that file, whatever its name;
    // a bare name is looked up the system's way.
    const std::string program = withBackslashes(arguments[0]);
    const bool exact = program.find_first_of("\\:") != std::string::npos;
    const std::wstring programPath = systemPath(program);
    // No handles of ours go with it, and a group of its own keeps our
    // console's Ctrl-C from reaching it.
    const DWORD flags = CREATE_NEW_PROCESS_GROUP | (hidden ? CREATE_NO_WINDOW : 0);
    if (!::CreateProcessW(exact ? programPath.c_str() : nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        result.errorCode = static_cast<int>(::GetLastError());
        return result;
    }
    result.started = true;
    // Wine starts host (non-Windows) programs without a handle to wait on, and
    // leaves the process information as it found it: closing what is there
    // could close a handle of ours. Only handles naming the new process are used.
    if (!info.hProcess || ::GetProcessId(info.hProcess) != info.dwProcessId || info.dwProcessId == 0 ||
        ::GetThreadId(info.hThread) != info.dwThreadId) {
        if (waitMs >= 0) result.exitCode = STILL_RUNNING_EXIT_CODE;
        return result;
    }
    ::CloseHandle(info.hThread);
    if (waitMs >= 0) {
        DWORD code = STILL_RUNNING_EXIT_CODE;
        if (::WaitForSingleObject(info.hProcess, static_cast<DWORD>(waitMs)) == WAIT_OBJECT_0 &&
            !::GetExitCodeProcess(info.hProcess, &code))
            code = 1;  // the exit code cannot be read
        result.exitCode = static_cast<int>(code);
    }
    ::CloseHandle(info.hProcess);
    return result;
}

// MinGW's headers lack the name of this code.
const int NEEDS_ELEVATION = 740;  // ERROR_ELEVATION_REQUIRED
const int ELEVATION_DISMISSED = ERROR_CANCELLED;

StartResult startElevated(const std::string& program, const std::string& workFolder) {
    StartResult result;
    if (refusedPath(program) || refusedPath(workFolder)) {
        result.errorCode = ERROR_INVALID_PARAMETER;
        return result;
    }
    const std::wstring file = wideText(withBackslashes(program));
    const std::wstring folder = wideText(withBackslashes(workFolder));
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    request.lpVerb = L"runas";
    request.lpFile = file.c_str();
    request.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    request.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&request)) {
        result.errorCode = static_cast<int>(::GetLastError());
        return result;
    }
    result.started = true;
    if (request.hProcess) ::CloseHandle(request.hProcess);
    return result;
}

bool startAnsweringProgram(const std::vector<std::string>& arguments, AnsweringProgram& program,
                           int& errorCode) {
    errorCode = 0;
    if (arguments.empty() || refusedArguments(arguments)) {
        errorCode = ERROR_INVALID_PARAMETER;
        return false;
    }
    // Only the pipe's write end is inheritable, and only it is handed over.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        errorCode = static_cast<int>(::GetLastError());
        return false;
    }
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = wideText(commandLineOf(arguments));
    const std::string exe = withBackslashes(arguments[0]);
    const bool exact = exe.find_first_of("\\:") != std::string::npos;
    const std::wstring exePath = systemPath(exe);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    PROCESS_INFORMATION info{};
    const BOOL started = ::CreateProcessW(exact ? exePath.c_str() : nullptr, line.data(), nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
    const DWORD error = ::GetLastError();
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        errorCode = static_cast<int>(error);
        return false;
    }
    if (info.hThread) ::CloseHandle(info.hThread);
    program.id = info.dwProcessId;
    program.output = reinterpret_cast<intptr_t>(readEnd);
    program.process = info.hProcess ? reinterpret_cast<intptr_t>(info.hProcess) : -1;
    return true;
}

std::string readProgramAnswer(AnsweringProgram& program, size_t maxBytes, int* exitCode) {
    std::string answer;
    if (program.output >= 0) {
        HANDLE output = reinterpret_cast<HANDLE>(program.output);
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(output, buffer, sizeof buffer, &got, nullptr) && got > 0)
            answer.append(buffer, std::min(static_cast<size_t>(got), maxBytes - std::min(maxBytes, answer.size())));
        ::CloseHandle(output);
        program.output = -1;
    }
    DWORD code = 1;
    if (program.process != -1) {
        HANDLE process = reinterpret_cast<HANDLE>(program.process);
        ::WaitForSingleObject(process, INFINITE);
        if (!::GetExitCodeProcess(process, &code)) code = 1;
        ::CloseHandle(process);
        program.process = -1;
    }
    program.id = -1;
    if (exitCode) *exitCode = static_cast<int>(code);
    return answer;
}

void askProgramToEnd(int64_t id) {
    // A windowless program has no gentler way to be asked.
    if (id <= 0) return;
    if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id))) {
        ::TerminateProcess(process, 1);
        ::CloseHandle(process);
    }
}

std::string systemErrorText(int code) {
    wchar_t* buffer = nullptr;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                               reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message = n && buffer ? utf8Text(std::wstring(buffer, n)) : std::string();
    if (buffer) ::LocalFree(buffer);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    std::string joined;
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
        // The system's texts leave %1, %2... for the caller's file names, which it never hands us.
        if (message[i] == '%' && i + 1 < message.size() && message[i + 1] >= '1' && message[i + 1] <= '9') {
            joined += "the file";
            ++i;
            continue;
        }
        joined += message[i] == '\r' || message[i] == '\n' ? ' ' : message[i];
    }
    if (joined.empty()) return "error " + std::to_string(code);
    return "error " + std::to_string(code) + " - " + joined;
}

std::string userDataRoot() { return withForwardSlashes(envText("LOCALAPPDATA")); }

std::string userDataFolder() {
    std::string root = userDataRoot();
    return root.empty() ? std::string() : root + "/Varonel";
}

void* loadSystemLibrary(const char* name) {
    return reinterpret_cast<void*>(::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

void* librarySymbol(void* library, const char* name) {
    return library ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name)) : nullptr;
}

std::string ownExecutablePath() {
    static std::once_flag once;
    static std::string path;
    std::call_once(once, [] {
        wchar_t buffer[32768];
        DWORD n = ::GetModuleFileNameW(nullptr, buffer, std::size(buffer));
        if (n > 0 && n < std::size(buffer)) path = withForwardSlashes(utf8Text(std::wstring(buffer, n)));
    });
    return path;
}

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(utf8Text(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

std::string systemFolder() {
    wchar_t buffer[MAX_PATH + 1];
    UINT n = ::GetSystemDirectoryW(buffer, std::size(buffer));
    if (n == 0 || n >= std::size(buffer)) return {};
    return withForwardSlashes(utf8Text(std::wstring(buffer, n)));
}

std::string temporaryFolder() {
    wchar_t buffer[32768];
    DWORD n = ::GetTempPathW(std::size(buffer), buffer);
    std::string t = n > 0 && n < std::size(buffer) ? withForwardSlashes(utf8Text(std::wstring(buffer, n)))
                                                   : std::string("C:/Windows/Temp/");
    if (t.back() != '/') t += '/';
    return t;
}

// The user's own data folder: the temporary folder may be the system's, shared by all.
std::string runtimeFolder() {
    std::string own = userDataFolder();
    if (own.empty()) return {};
    createFolders(own);
    return own;
}

bool standardErrorIsTerminal() {
    HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return error && error != INVALID_HANDLE_VALUE && ::GetFileType(error) == FILE_TYPE_CHAR &&
           ::GetConsoleMode(error, &mode);
}

std::string steamFolder() {
    std::string folder = readRegistryString(HKEY_CURRENT_USER, "Software\\Valve\\Steam", "SteamPath");
    if (folder.empty())
        folder = readRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath");
    return withForwardSlashes(folder);
}

XPilotInstallRecord xpilotInstallRecord() {
    const char* key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\org.vatsim.xpilot";
    XPilotInstallRecord record;
    record.version = readRegistryString(HKEY_CURRENT_USER, key, "DisplayVersion");
    record.installLocation = withForwardSlashes(readRegistryString(HKEY_CURRENT_USER, key, "InstallLocation"));
    return record;
}

bool acquireSingleInstanceLock(const std::string& name) {
    if (refusedPath(name)) return false;
    // Per session, like the lock file in the POSIX runtime folder.
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, wideText("Local\\" + name).c_str());
    if (!mutex) return false;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    return true;  // the handle stays open for the life of the process
}

namespace {

// Shared open so a second launcher reaches LockFileEx and learns who holds it.
HANDLE openLockFile(const std::string& path, DWORD access, DWORD disposition) {
    if (faulted(FileOp::OPEN, path)) return INVALID_HANDLE_VALUE;
    return ::CreateFileW(systemPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool acquireFolderLock(const std::string& lockFile, FolderLock& lock) {
    lock = FolderLock();
    if (refusedPath(lockFile)) {
        lock.errorCode = lastFileError();
        return false;
    }
    HANDLE h = openLockFile(lockFile, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    // LockFileEx needs no write access: a lock file we may not write (another
    // user's, a read-only folder's) is opened for reading.
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        h = openLockFile(lockFile, GENERIC_READ, OPEN_EXISTING);
        // Missing, it could not be made: that is the reason to report.
        if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) ::SetLastError(ERROR_ACCESS_DENIED);
    }
    if (h == INVALID_HANDLE_VALUE) {
        lock.errorCode = static_cast<int>(::GetLastError());
        return false;
    }
    OVERLAPPED at{};
    if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        lock.errorCode = static_cast<int>(::GetLastError());
        lock.heldElsewhere = lock.errorCode == ERROR_LOCK_VIOLATION;
        ::CloseHandle(h);
        return false;
    }
    lock.value = reinterpret_cast<intptr_t>(h);
    return true;
}

void releaseFolderLock(FolderLock& lock) {
    if (!lock.held()) return;
    ::CloseHandle(reinterpret_cast<HANDLE>(lock.value));  // closing the handle drops the lock
    lock.value = -1;
}

namespace {

void (*consoleCloseHandler)() = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) return FALSE;
    consoleCloseHandler();
    // Returning would end the program at once: the main thread ends it when
    // its task has stopped, or the system does a few seconds from now.
    ::Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void onConsoleClose(void (*handler)()) {
    if (consoleCloseHandler) ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    consoleCloseHandler = handler;
    if (handler) ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace varonel
