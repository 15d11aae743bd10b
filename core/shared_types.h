#pragma once
// The words the layers pass to each other: the X-Plane installation, the
// server, a task's outcome and progress, and the sinks for log lines and
// progress. The process-wide state
// that uses them is in core/app_state.h.
#include <cstdint>
#include <functional>
#include <string>

namespace varonel {

// Where the plugin folder lies in the X-Plane folder.
inline constexpr const char* PLUGIN_FOLDER_IN_ROOT = "Resources/plugins/Varonel";

// The X-Plane installation a piece of work acts on, one value from the
// window down to the file writes. Both empty when no X-Plane is known.
struct Installation {
    std::string xplaneRoot;    // forward slashes, ends with "/"
    std::string pluginFolder;  // xplaneRoot + PLUGIN_FOLDER_IN_ROOT, no trailing "/"; our files live here
};

// The installation at `xplaneRoot` (empty for none).
inline Installation installationAt(const std::string& xplaneRoot) {
    return {xplaneRoot, xplaneRoot.empty() ? std::string() : xplaneRoot + PLUGIN_FOLDER_IN_ROOT};
}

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
    std::string step;   // "fetching", "restoring", "matching", "cutting", "checking", "downloading"
    int fileIndex = 0;  // 1-based file being worked on; 0 when the step has no files
    int fileCount = 0;
    int64_t bytesDone = 0;  // of the file being cut, or of the download
    int64_t bytesTotal = 0;
};

// Where a piece of work writes its log lines; an empty one writes nothing.
using LogSink = std::function<void(const std::string&)>;

// Reports how far a task has come; an empty one reports nothing.
using ProgressSink = std::function<void(const TaskProgress&)>;

}  // namespace varonel
