#pragma once
// The state that more than one thread sees, its one lock, the log and the
// background task runner.
//
// Every field is read and written only while stateMutex is held, except the
// two atomics. The subsystems above the core keep their own parts of the
// shared state (server data, scenery packs, installation status) in structs of
// their own folders, guarded by the same stateMutex.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The maker's server. Also the domain a published download must come from.
inline constexpr const char* defaultServerHost = "api.varonel.net";

struct ServerEndpoint {
    std::string host = defaultServerHost;
    uint32_t port = 443;  // TLS exactly when 443
};

// The outcome of the last finished task: programs decide success from this,
// never from the log's wording.
struct TaskResult {
    bool ok = true;
    std::string message;  // one line; empty on success
};

// How far the running task has come, for the window's progress bar and the
// command-line tool's progress line. All zero and empty when nothing runs.
struct TaskProgress {
    std::string step;        // "fetching", "restoring", "matching", "cutting", "checking", "downloading"
    int fileIndex = 0;       // 1-based file being worked on; 0 when the step has no files
    int fileCount = 0;
    int64_t bytesDone = 0;   // of the file being cut, or of the download
    int64_t bytesTotal = 0;
};

// Where the plugin folder lies in the X-Plane folder.
inline constexpr const char* PLUGIN_FOLDER_IN_ROOT = "Resources/plugins/Varonel";

struct AppState {
    // Paths: XPlaneRoot ends with "/" or is empty; pluginFolder is
    // XPlaneRoot + PLUGIN_FOLDER_IN_ROOT (no trailing "/") or empty.
    std::string XPlaneRoot;
    std::string pluginFolder;
    ServerEndpoint server;

    // Log and task.
    std::vector<std::string> logLines;
    std::atomic<bool> taskBusy{false};
    std::string taskLabel;
    std::atomic<bool> quitRequested{false};
    TaskResult lastResult;
    TaskProgress progress;

    // User options.
    bool suppressOnLaunch = true;  // never stored on disk
    bool restoreOnQuit = true;

    // Where the last search for X-Plane looked, in order.
    std::vector<std::string> searchedPlaces;
};

extern AppState appState;
extern std::mutex stateMutex;

inline constexpr size_t LOG_LINE_LIMIT = 400;

// A log sink as the Parts take it; an empty one writes nothing.
using LogSink = std::function<void(const std::string&)>;

// The process-wide log: appends one line under stateMutex and trims the
// oldest line once when the log then holds more than LOG_LINE_LIMIT lines.
// Must not be called while holding stateMutex.
struct LogFunction {
    void operator()(const std::string& line) const;
};
extern const LogFunction LOG;

// For code that already holds stateMutex: appends without trimming.
void appendLogLocked(const std::string& line);

// Reports how far a task has come; an empty one reports nothing.
using ProgressSink = std::function<void(const TaskProgress&)>;

// A background task: its outcome is kept in appState.lastResult.
using Task = std::function<TaskResult()>;

// Starts `task` on a new background thread unless one runs already (then the
// request is dropped without a word). In that thread: the progress is
// cleared, the task runs, `afterTask` runs (the programs hand in the full
// status refresh), and then, under one lock, the outcome is stored in
// lastResult, the progress and the label are cleared; taskBusy drops last.
// An exception leaving the task is logged and becomes a failed outcome.
void run(const char* label, Task task, std::function<void()> afterTask);

// Waits until no task runs (for the command-line tool and tests). False when
// the time-out passed first.
bool waitUntilIdle(int timeoutMs);

// What a background task works on, copied under the lock at its start.
struct TaskPlaces {
    std::string root;          // XPlaneRoot
    std::string pluginFolder;
    ServerEndpoint server;
};
TaskPlaces taskPlaces();

// Replaces the running task's progress (takes the lock).
void publishProgress(const TaskProgress& progress);

// Copies of the log lines, taken under the lock.
std::vector<std::string> logSnapshot();
